#ifndef BRELLNX_PLATFORM_POSIX_SYSTEM_FAILURE_POSIX_H_
#define BRELLNX_PLATFORM_POSIX_SYSTEM_FAILURE_POSIX_H_

#include <optional>

#include "common/error.h"

namespace brellnx {

// What an errno value says went wrong, as far as a hint needs to know.
std::optional<SystemFailure> failureOf(int error);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_POSIX_SYSTEM_FAILURE_POSIX_H_
