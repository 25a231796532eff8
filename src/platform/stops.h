#ifndef BRELLNX_PLATFORM_STOPS_H_
#define BRELLNX_PLATFORM_STOPS_H_

#include "common/stops.h"

namespace brellnx {

// Each platform turns the stops it can tell apart (signals, console events) into calls on one
// StopState (platform/stop_state.h), whose rule decides what each does. A handler only records
// which stop came; the run reads it at its checks. A call that may wait (opening, reading or
// writing a file or the terminal, waiting for a key) gives up for a stop, and any other signal
// lets it go on waiting. A run stuck in a call that nothing cancels is ended by the escape: a
// second stop, or kEscapeMilliseconds without the run taking the first.

// Installs the handlers. A signal that was ignored at start stays ignored.
void installStopHandlers();

// The first stop that arrived, or Stop::kNone. Only looks.
Stop pendingStop();

// The first stop that arrived, or Stop::kNone, which the caller now handles (it throws
// StopRequested and unwinds), so the escape is off for the stops that came so far. With no
// stop it is one relaxed load and no system call: the run asks it at every check.
Stop takeStop();

// The run has caught the break and shows it, and may wait for a key. From here on a call that
// waits gives up only for a stop that arrives later. Until then, a call that waits after a stop
// has arrived gives up too.
void acknowledgeStop();

// Ends the process the way the platform reports a stop to its caller (on POSIX by the signal
// of the strongest stop, so that a shell sees 130, 143 or 129); by `stop` when the platform
// noted none.
[[noreturn]] void endByStop(Stop stop);

// For the platform's own calls that may wait. Before such a call starts: throws StopRequested
// for a stop that the run has not handled yet, so that a run that reads block after block
// without ever waiting (/dev/zero, a huge sparse file) stops within one block. With no stop
// it too is one relaxed load.
void throwIfUnhandledStop();

// After such a call was interrupted or failed, or its wait ended: throws StopRequested for any
// stop until the break is acknowledged, and after that for a later one. A call that failed
// while a stop was pending (a hung-up terminal, a pipe whose reader Ctrl-C ended) reports the
// stop, not an error of its own.
void throwIfInterruptingStop();

// The StopCheck of a real run: what the platform's handlers noted.
class PlatformStopCheck : public StopCheck {
 public:
  Stop pending() const override { return pendingStop(); }
  Stop take(Checkpoint) override { return takeStop(); }
  void acknowledge() override { acknowledgeStop(); }
};

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STOPS_H_
