#ifndef BRELLNX_PLATFORM_SYSTEM_ERROR_H_
#define BRELLNX_PLATFORM_SYSTEM_ERROR_H_

#include <string>

#include "common/run_error.h"
#include "common/system_error.h"

namespace brellnx {

// The reason this system gives for `failure`, as a message ends with it.
std::string systemReason(SystemFailure failure);

// The device that takes and throws away all that is written to it: "/dev/null", "NUL".
extern const char kNullDevice[];

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_SYSTEM_ERROR_H_
