#include "platform/posix/system_failure_posix.h"

#include <errno.h>
#include <string.h>

#include "platform/system_failure.h"

namespace brellnx {

std::string systemReason(SystemFailure failure) {
  switch (failure) {
    case SystemFailure::kNoSuchFile:
    case SystemFailure::kNoSuchDirectory:
      return strerror(ENOENT);
    case SystemFailure::kNotADirectory:
      return strerror(ENOTDIR);
    case SystemFailure::kNameTooLong:
      return strerror(ENAMETOOLONG);
    case SystemFailure::kIsADirectory:
      return strerror(EISDIR);
    case SystemFailure::kAccessDenied:
      return strerror(EACCES);
    case SystemFailure::kDiskFull:
      return strerror(ENOSPC);
  }
  return strerror(EINVAL);
}

// ENOENT says nothing of which name on the path is missing; the file itself is the likelier.
std::optional<SystemFailure> failureOf(int error) {
  switch (error) {
    case ENOENT:
      return SystemFailure::kNoSuchFile;
    case ENOTDIR:
      return SystemFailure::kNotADirectory;
    case ENAMETOOLONG:
      return SystemFailure::kNameTooLong;
    case EISDIR:
      return SystemFailure::kIsADirectory;
    case EACCES:
    case EPERM:
      return SystemFailure::kAccessDenied;
    case ENOSPC:
    case EDQUOT:
      return SystemFailure::kDiskFull;
    default:
      return std::nullopt;
  }
}

}  // namespace brellnx
