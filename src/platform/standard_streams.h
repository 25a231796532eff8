#ifndef BRELLNX_PLATFORM_STANDARD_STREAMS_H_
#define BRELLNX_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

namespace brellnx {

// Write `text` to standard output or standard error in one piece, byte for byte. Best effort:
// there is nowhere left to report that these streams themselves cannot be written.
void writeStandardOutput(std::string_view text);
void writeStandardError(std::string_view text);

// Opens standard input, output and error on the null device where they are closed, so that
// no file opened later takes a standard stream's place and gets what is meant for it (a
// library's message for standard error in a screen), and a closed stream takes everything
// and keeps nothing on every platform. For the start of the process, before anything is
// opened. Best effort: a stream that cannot be opened stays closed.
void openClosedStandardStreams();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STANDARD_STREAMS_H_
