#ifndef BRELLNX_COMMON_STOPS_H_
#define BRELLNX_COMMON_STOPS_H_

namespace brellnx {

// The ways the outside world can ask a run to stop before it is done.
enum class Stop {
  kNone,
  kBreak,      // the operator's keyboard break: Ctrl-C (SIGINT), Ctrl-Break on a console
  kTerminate,  // a scheduler, `kill` or `systemctl stop` (SIGTERM), a console window closed
  kHangUp,     // the terminal went away (SIGHUP)
};

// Thrown at a check once a stop has come, and by a call that was waiting when one came or was
// about to start after one came. It is not a RunError: the error trap takes no part in a stop,
// and unwinding closes whatever file is still open.
struct StopRequested {
  Stop stop = Stop::kBreak;
};

// The places where the run looks for a stop, besides every block read or written. Only a test
// uses it: its fake stops the run at a chosen check, such as before the sixth line of a screen.
enum class Checkpoint { kBetweenStages, kBeforeRead, kBeforeLine };

// How a stage asks whether it must stop. Abstract so that a test can stop the run at a chosen
// check; the real one reads what the platform's handlers noted (platform/stops.h).
class StopCheck {
 public:
  virtual ~StopCheck() = default;

  // The stop that has come, or Stop::kNone. Only looks: the stop stays pending.
  virtual Stop pending() const = 0;

  // The stop that has come, or Stop::kNone, and takes it: the caller now handles it (throws
  // StopRequested and unwinds), so the escape no longer counts the run as stuck.
  virtual Stop take(Checkpoint where) = 0;

  // The run has shown the break and may wait for a key: from here on, what it waits for (the
  // terminal, the key) gives up only for a stop that comes later.
  virtual void acknowledge() = 0;

  // Throws StopRequested for a stop that has come.
  void check(Checkpoint where) {
    if (const Stop stop = take(where); stop != Stop::kNone) throw StopRequested{stop};
  }
};

// The stop rule, written once: where a run stands decides what the next stop does. Each
// platform only delivers its stops and carries out the action (platform/stop_state.h).
enum class StopPhase {
  kWorking,       // no stop yet: before the banner, reading, writing
  kPending,       // a stop came and the run has not handled it yet
  kActing,        // the run acts on a stop: unwinding, closing its files, showing the break
  kAcknowledged,  // the break is shown: the wait for a key, and after it
};

// What the platform does when a stop arrives, or when the escape's time is up.
enum class StopAction {
  kNone,     // nothing more: the time is up for a stop the run already handles
  kAsk,      // the run gives up at its next check or wait, and the escape's clock starts
  kEndWait,  // the wait for the key, or whatever waits after the break, gives up for it
  kEscape,   // the run is stuck: the terminal is given back and the process ends at once
};

// What a stop arriving in `phase` does.
StopAction actionFor(StopPhase phase);
// What the end of the escape's time (kEscapeMilliseconds after the first stop) does in `phase`.
StopAction actionAtEscapeTime(StopPhase phase);

inline constexpr int kEscapeMilliseconds = 2000;

}  // namespace brellnx

#endif  // BRELLNX_COMMON_STOPS_H_
