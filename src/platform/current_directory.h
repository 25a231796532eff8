#ifndef BRELLNX_PLATFORM_CURRENT_DIRECTORY_H_
#define BRELLNX_PLATFORM_CURRENT_DIRECTORY_H_

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brellnx {

// The directory that the input files are looked for in, as a failure describes it when one of
// them is missing there. Abstract so that tests can describe a directory of their own. Only a
// failure asks, so a run that finds its files never lists the directory.
class CurrentDirectory {
 public:
  virtual ~CurrentDirectory() = default;

  // Its full name as this system writes it ("/home/bbs", "C:\BBS"); empty when the system
  // cannot tell (the directory has been removed, or a directory above it refuses to be read).
  virtual std::string name() = 0;

  // The names of its entries, "." and ".." left out, in no order; nullopt when it cannot be
  // listed.
  virtual std::optional<std::vector<std::string>> entries() = 0;

  // True when letter case tells names apart here, as on POSIX; false on Windows, where
  // BRELLNX.CFG is the file brellnx.cfg.
  virtual bool caseSensitive() const = 0;
};

// This process's current directory.
std::unique_ptr<CurrentDirectory> makeCurrentDirectory();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_CURRENT_DIRECTORY_H_
