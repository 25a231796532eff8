#include <errno.h>
#include <string.h>

#include "platform/system_error.h"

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

const char kNullDevice[] = "/dev/null";

}  // namespace brellnx
