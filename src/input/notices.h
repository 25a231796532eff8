#ifndef BRELLNX_INPUT_NOTICES_H_
#define BRELLNX_INPUT_NOTICES_H_

#include <cstddef>
#include <string>

namespace brellnx {

// The words that tell a sysop what is wrong with an input file and how to mend it, shared by
// the warnings and the failures that the input files give.

// Line `line` held line feeds that no carriage return came before.
std::string loneLineFeeds(std::size_t line);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_NOTICES_H_
