#include <windows.h>

#include "platform/system_error.h"
#include "platform/win32/win32_io.h"

namespace brellnx {

std::string systemReason(SystemFailure failure) {
  switch (failure) {
    case SystemFailure::kNoSuchFile:
      return windowsReason(ERROR_FILE_NOT_FOUND);
    case SystemFailure::kNoSuchDirectory:
    case SystemFailure::kNotADirectory:  // Windows cannot find such a path
      return windowsReason(ERROR_PATH_NOT_FOUND);
    case SystemFailure::kNameTooLong:
      return windowsReason(ERROR_FILENAME_EXCED_RANGE);
    case SystemFailure::kIsADirectory:  // Windows refuses a directory opened as a file so
    case SystemFailure::kAccessDenied:
      return windowsReason(ERROR_ACCESS_DENIED);
    case SystemFailure::kDiskFull:
      return windowsReason(ERROR_DISK_FULL);
  }
  return windowsReason(ERROR_INVALID_PARAMETER);
}

const char kNullDevice[] = "NUL";

}  // namespace brellnx
