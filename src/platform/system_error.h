#ifndef BRELLNX_PLATFORM_SYSTEM_ERROR_H_
#define BRELLNX_PLATFORM_SYSTEM_ERROR_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/run_error.h"

namespace brellnx {

// The failure of a call on a file, in the one form every platform reports it:
// "cannot OPERATION 'PATH'PURPOSE: REASON NOTE", where the reason is the system's own text, one
// line, the purpose says more where the operation alone does not (" for writing"), and the note
// what stands in the way (see inTheWay).
RunError systemError(std::string_view operation, const std::string& path, std::string_view reason,
                     std::string_view purpose = {}, std::string_view note = {});

// What a look at one directory on the way to a file finds there: a directory; nothing, or
// nothing that can be reached (it lies past a file); something that is no directory; or
// nothing that it can tell (access refused).
enum class OnTheWay { kDirectory, kMissing, kNoDirectory, kUnknown };

// Why a file cannot be made at `path`, as `look` finds it on the way there, for a message's
// note: "(there is no directory 'a')" where "a" is the first directory on the way that is
// missing, "('a' is a file)" where "a" is there but no directory, "" where neither is found.
// `separators` are the platform's ("/", or "\\/" on Windows).
std::string inTheWay(const std::string& path, std::string_view separators,
                     const std::function<OnTheWay(const std::string& directory)>& look);

// Failures that every platform has, named apart from any one system's codes, so that a message
// or a test can ask for the system's own words for them.
enum class SystemFailure {
  kNoSuchFile,       // the file is missing
  kNoSuchDirectory,  // a directory on its path is missing
  kNotADirectory,    // a name on its path is a file where a directory should be
  kNameTooLong,      // a name on its path is longer than the file system takes
  kIsADirectory,     // a file was asked for and a directory found
  kAccessDenied,     // the file's own permissions refuse the access
  kDiskFull,         // a write found no room left
};

// The reason this system gives for `failure`, as a message ends with it.
std::string systemReason(SystemFailure failure);

// The device that takes and throws away all that is written to it: "/dev/null", "NUL".
extern const char kNullDevice[];

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_SYSTEM_ERROR_H_
