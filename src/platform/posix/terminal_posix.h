#ifndef BRELLNX_PLATFORM_POSIX_TERMINAL_POSIX_H_
#define BRELLNX_PLATFORM_POSIX_TERMINAL_POSIX_H_

#include <memory>

#include "platform/terminal.h"

namespace brellnx {

// The terminal over given descriptors, which must stay open while it lives. When
// `outputIsTerminal`, everything goes to `output`. Otherwise each text goes there followed by
// CR LF, and the rest to `control`, or nowhere when it is -1. Each text goes out in one write,
// with the control sequences that came before it.
std::unique_ptr<Terminal> openTerminalOn(int output, bool outputIsTerminal, int control);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_POSIX_TERMINAL_POSIX_H_
