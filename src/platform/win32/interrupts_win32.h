#ifndef BRELLNX_PLATFORM_WIN32_INTERRUPTS_WIN32_H_
#define BRELLNX_PLATFORM_WIN32_INTERRUPTS_WIN32_H_

#include "platform/interrupts.h"

namespace brellnx {

// The stop that a call that waits must give up for, or Stop::kNone: the first stop until the
// run has acknowledged it. Until then the console's control handler cancels the call that
// the run's thread waits in, so that it fails with ERROR_OPERATION_ABORTED.
Stop unacknowledgedStop();

// Throws BreakRequested for the unacknowledged stop, if there is one. A call that failed
// calls this first: a call that a stop cancelled, or that failed while a stop was pending
// (a pipe whose reader Ctrl-C ended), gives up for the stop.
void giveUpForAStop();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_WIN32_INTERRUPTS_WIN32_H_
