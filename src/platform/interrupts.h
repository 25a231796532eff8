#ifndef BRELLNX_PLATFORM_INTERRUPTS_H_
#define BRELLNX_PLATFORM_INTERRUPTS_H_

#include "common/stop.h"

namespace brellnx {

// Notes every stop the platform can tell apart. A handler only records which stop came,
// which the run reads at its checks; a call that waits (opening, reading or writing a file or
// the terminal, waiting for a key) when a stop comes gives up and throws BreakRequested, and
// any other signal lets it go on waiting. A signal that was ignored at start stays ignored.
void installInterruptHandlers();

// The first stop that arrived, or Stop::kNone.
Stop pendingStop();

// Tells the platform that the run has caught the pending stop and now ends (it shows a break
// and may wait for a key). From here on a call that waits gives up only for a stop that
// arrives later. Until then, a call that waits after a stop has arrived gives up too.
void acknowledgeStop();

// Ends the process the way the platform reports `stop` to its caller (by the same signal on
// POSIX, so that a shell sees 130, 143 or 129).
[[noreturn]] void endByStop(Stop stop);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_INTERRUPTS_H_
