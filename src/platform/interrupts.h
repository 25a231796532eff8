#ifndef BRELLNX_PLATFORM_INTERRUPTS_H_
#define BRELLNX_PLATFORM_INTERRUPTS_H_

namespace brellnx {

// The ways the outside world can ask a run to stop before it is done.
enum class Stop {
  kNone,
  kBreak,      // the operator's keyboard break: Ctrl-C (SIGINT), Ctrl-Break on a console
  kTerminate,  // a scheduler, `kill` or `systemctl stop` (SIGTERM), a console window closed
  kHangUp,     // the terminal went away (SIGHUP)
};

// Notes every stop the platform can tell apart. A handler only records which stop came,
// which the run reads at its checks. A signal that was ignored at start stays ignored.
void installInterruptHandlers();

// The first stop that arrived, or Stop::kNone.
Stop pendingStop();

// Ends the process the way the platform reports `stop` to its caller (by the same signal on
// POSIX, so that a shell sees 130, 143 or 129).
[[noreturn]] void endByStop(Stop stop);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_INTERRUPTS_H_
