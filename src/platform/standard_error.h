#ifndef BRELLNX_PLATFORM_STANDARD_ERROR_H_
#define BRELLNX_PLATFORM_STANDARD_ERROR_H_

#include <string_view>

namespace brellnx {

// Writes `line` to standard error in one piece. Best effort: there is nowhere left to report
// that standard error itself cannot be written.
void writeStandardError(std::string_view line);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STANDARD_ERROR_H_
