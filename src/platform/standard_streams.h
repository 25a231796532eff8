#ifndef BRELLNX_PLATFORM_STANDARD_STREAMS_H_
#define BRELLNX_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

namespace brellnx {

// Write `text` to standard output or standard error in one piece, byte for byte. Best effort:
// there is nowhere left to report that these streams themselves cannot be written.
void writeStandardOutput(std::string_view text);
void writeStandardError(std::string_view text);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STANDARD_STREAMS_H_
