#include <dirent.h>
#include <errno.h>
#include <unistd.h>

#include "platform/current_directory.h"

namespace brellnx {
namespace {

class PosixCurrentDirectory : public CurrentDirectory {
 public:
  std::string name() override {
    std::string path(256, '\0');
    while (::getcwd(path.data(), path.size()) == nullptr) {
      if (errno != ERANGE) return {};
      path.resize(path.size() * 2);
    }
    path.resize(path.find('\0'));
    return path;
  }

  std::optional<std::vector<std::string>> entries() override {
    DIR* directory = ::opendir(".");
    if (directory == nullptr) return std::nullopt;
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(directory)) {
      const std::string entryName = entry->d_name;
      if (entryName != "." && entryName != "..") names.push_back(entryName);
    }
    const bool complete = errno == 0;
    ::closedir(directory);
    if (!complete) return std::nullopt;
    return names;
  }

  bool caseSensitive() const override { return true; }
};

}  // namespace

std::unique_ptr<CurrentDirectory> makeCurrentDirectory() {
  return std::make_unique<PosixCurrentDirectory>();
}

}  // namespace brellnx
