#ifndef BRELLNX_COMMON_STOP_H_
#define BRELLNX_COMMON_STOP_H_

namespace brellnx {

// The ways the outside world can ask a run to stop before it is done.
enum class Stop {
  kNone,
  kBreak,      // the operator's keyboard break: Ctrl-C (SIGINT), Ctrl-Break on a console
  kTerminate,  // a scheduler, `kill` or `systemctl stop` (SIGTERM), a console window closed
  kHangUp,     // the terminal went away (SIGHUP)
};

}  // namespace brellnx

#endif  // BRELLNX_COMMON_STOP_H_
