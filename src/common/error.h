#ifndef BRELLNX_COMMON_ERROR_H_
#define BRELLNX_COMMON_ERROR_H_

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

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

// What a failed call on a file was doing.
enum class Operation {
  kOpen,
  kCreate,
  kRead,
  kWrite,
  kCut,
  kClose,
  kLock,
  // Mending an input file
  kRemove,
  kRename,
  kReplace,
};

// The word that a message uses for `operation`: "open", "create", "read", "write", "cut",
// "close", "lock", "remove", "rename", "replace".
std::string_view operationName(Operation operation);

// A call on a file that failed, kept as data beside the message so that a caller can tell
// what failed without reading the text.
struct FailedCall {
  Operation operation;
  std::string path;                   // "" for standard output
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

  // The call on a file that failed, or none where no such call did (too few items, say).
  const std::optional<FailedCall>& call() const { return call_; }

 private:
  std::optional<FailedCall> call_;
};

// The error of a failed call on a file, with the message "cannot OPERATION 'PATH'PURPOSE:
// REASON NOTE", for example "cannot open 'x' for writing: Permission denied". `reason` is the
// system's own text; `purpose` (kForWriting) and `note` (see inTheWay) may be empty.
RunError systemError(Operation operation, const std::string& path, std::string_view reason,
                     std::optional<SystemFailure> kind, std::string_view purpose = {},
                     std::string_view note = {});

// What one directory on the way to a file turns out to be.
enum class OnTheWay {
  kDirectory,    // a directory
  kMissing,      // nothing, or nothing that can be reached because it lies past a file
  kNoDirectory,  // something that is not a directory, such as a file
  kUnknown,      // cannot be told (access refused)
};

// The note that says why no file can be created at `path`: "(there is no directory 'a')" for
// the first missing directory on its way, "('a' is a file)" for a file where a directory
// should be, or "". `look` tells what a directory is; `separators` are the platform's ("/",
// or "\\/" on Windows).
std::string inTheWay(const std::string& path, std::string_view separators,
                     const std::function<OnTheWay(const std::string& directory)>& look);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_ERROR_H_
