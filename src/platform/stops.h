#ifndef BRELLNX_PLATFORM_STOPS_H_
#define BRELLNX_PLATFORM_STOPS_H_

#include "common/stops.h"

namespace brellnx {

// Turns every stop the platform can tell apart into a call on the run's StopState
// (platform/stop_state.h), whose rule decides what it does. A handler only records which stop came,
// which the run reads at its checks; a call that waits (opening, reading or writing a file or
// the terminal, waiting for a key) gives up and throws StopRequested for a stop the run has
// not acted on, before it starts and when a stop interrupts it, and any other signal lets it
// go on waiting. A run stuck in a call that nothing cancels is ended by the escape: a second
// stop, or kEscapeMilliseconds without the run acting on the first. A signal that was ignored
// at start stays ignored.
void installStopHandlers();

// The first stop that arrived, or Stop::kNone.
Stop pendingStop();

// The first stop that arrived, or Stop::kNone; the run acts on the stops that came so far
// (it throws StopRequested for one and unwinds), so the escape is off for them.
Stop takeStop();

// Tells the platform that the run has caught the pending stop and now ends (it shows a break
// and may wait for a key). From here on a call that waits gives up only for a stop that
// arrives later, and the stop's tick is off. Until then, a call that waits after a stop has
// arrived gives up too.
void acknowledgeStop();

// Ends the process the way the platform reports the run's stops to its caller (by the signal
// of the stop that counts on POSIX, so that a shell sees 130, 143 or 129); by `stop` when the
// platform noted none.
[[noreturn]] void endByStop(Stop stop);

// The StopCheck of a real run: what the platform's handlers noted.
class PlatformStopCheck : public StopCheck {
 public:
  Stop pending() const override { return pendingStop(); }
  Stop take(Checkpoint) override { return takeStop(); }
  void acknowledge() override { acknowledgeStop(); }
};

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STOPS_H_
