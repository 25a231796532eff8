#ifndef BRELLNX_PLATFORM_SYSTEM_ERROR_H_
#define BRELLNX_PLATFORM_SYSTEM_ERROR_H_

#include <string>
#include <string_view>

#include "common/run_error.h"

namespace brellnx {

// The failure of a call on a file, in the one form every platform reports it:
// "cannot OPERATION 'PATH'PURPOSE: REASON", where the reason is the system's own text, one
// line, and the purpose says more where the operation alone does not (" for writing").
RunError systemError(std::string_view operation, const std::string& path, std::string_view reason,
                     std::string_view purpose = {});

// Failures that every platform has, named apart from any one system's codes, so that a message
// or a test can ask for the system's own words for them.
enum class SystemFailure {
  kNoSuchFile,       // the file is missing
  kNoSuchDirectory,  // a directory on its path is missing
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
