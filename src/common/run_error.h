#ifndef BRELLNX_COMMON_RUN_ERROR_H_
#define BRELLNX_COMMON_RUN_ERROR_H_

#include <optional>
#include <stdexcept>
#include <string>

namespace brellnx {

// Failures that every platform has, named apart from any one system's codes, so that a hint
// can be chosen from what went wrong, and a message or a test can ask for the system's own
// words for them.
enum class SystemFailure {
  kNoSuchFile,       // the file is missing
  kNoSuchDirectory,  // a directory on its path is missing
  kNotADirectory,    // a name on its path is a file where a directory should be
  kNameTooLong,      // a name on its path is longer than the file system takes
  kIsADirectory,     // a file was asked for and a directory found
  kAccessDenied,     // the file's own permissions refuse the access
  kDiskFull,         // a write found no room left
};

// A call on a file that failed: what was done, to which file, and the system's own reason,
// as data beside the message. Empty for a failure that no call on a file made.
struct FailedCall {
  std::string operation;  // "open", "read", "create", "write", "cut", "close"
  std::string path;
  std::optional<SystemFailure> kind;  // none: a reason that has no name here
  std::string reason;                 // the system's own text
};

// The one kind of failure every stage raises. It travels straight up to the run's error trap,
// which ends the run; nothing recovers from it on the way. The message says what failed and
// why, in the form the program prints after "brellnx: ".
class RunError : public std::runtime_error {
 public:
  explicit RunError(const std::string& message) : std::runtime_error(message) {}
  RunError(const std::string& message, FailedCall call)
      : std::runtime_error(message), call_(std::move(call)) {}

  const FailedCall& call() const { return call_; }

 private:
  FailedCall call_;
};

// Quotes a path for a message: 'out/news.txt', its bytes made safe for the terminal and never
// converted (shownPath).
std::string quoted(const std::string& path);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_RUN_ERROR_H_
