#ifndef BRELLNX_PLATFORM_WIN32_SYSTEM_FAILURE_WIN32_H_
#define BRELLNX_PLATFORM_WIN32_SYSTEM_FAILURE_WIN32_H_

#include <windows.h>

#include <optional>

#include "common/error.h"

namespace brellnx {

// What a Windows error code says went wrong, as far as a hint needs to know.
std::optional<SystemFailure> failureOf(DWORD error);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_WIN32_SYSTEM_FAILURE_WIN32_H_
