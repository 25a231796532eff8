#include "platform/win32/system_failure_win32.h"

#include <windows.h>

#include "platform/system_failure.h"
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

std::optional<SystemFailure> failureOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return SystemFailure::kNoSuchFile;
    case ERROR_PATH_NOT_FOUND:
      return SystemFailure::kNoSuchDirectory;
    case ERROR_FILENAME_EXCED_RANGE:
      return SystemFailure::kNameTooLong;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return SystemFailure::kAccessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemFailure::kDiskFull;
    default:
      return std::nullopt;
  }
}

}  // namespace brellnx
