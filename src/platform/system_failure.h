#ifndef BRELLNX_PLATFORM_SYSTEM_FAILURE_H_
#define BRELLNX_PLATFORM_SYSTEM_FAILURE_H_

#include <string>

#include "common/error.h"

namespace brellnx {

// The reason this system gives for `failure`, as a message ends with it.
std::string systemReason(SystemFailure failure);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_SYSTEM_FAILURE_H_
