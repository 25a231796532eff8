#ifndef BRELLNX_RUN_ONE_RUN_AT_A_TIME_H_
#define BRELLNX_RUN_ONE_RUN_AT_A_TIME_H_

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "common/stops.h"
#include "platform/current_directory.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"
#include "run/run.h"

namespace brellnx {

// How long a run waits for the run in progress before it says so, and before it gives up, so
// that runs do not pile up behind one that is stuck; and how often it tries meanwhile, which
// is also how soon a stop ends the wait.
inline constexpr std::chrono::milliseconds kSayWaitingAfter{1000};
inline constexpr std::chrono::seconds kGiveUpWaitingAfter{30};
inline constexpr std::chrono::milliseconds kTryLockEvery{25};

// The time that the wait reads and passes. Abstract so that a test can pass it at once.
class WaitClock {
 public:
  virtual ~WaitClock() = default;
  virtual std::chrono::steady_clock::time_point now() = 0;
  virtual void sleepFor(std::chrono::milliseconds time) = 0;
};

// The steady clock, and a sleep of this thread.
WaitClock& systemWaitClock();

// What the wait for the board directory's lock works with.
struct LockWaitServices {
  RunLock& lock;
  // Named in what the wait says.
  CurrentDirectory& directory;
  StopCheck& stops;
  WaitClock& clock;
  // Takes each line, ending in a line feed, that the wait says: that it waits, a warning, the
  // failure.
  std::function<void(std::string_view line)> report;
};

// Takes the board directory's lock for this run, which holds it until `services.lock` is
// dropped. While another run holds it, tries again every kTryLockEvery; says once, after
// kSayWaitingAfter, that it waits and for which process; and fails after kGiveUpWaitingAfter,
// saying that another run has held the directory that long. Where the directory cannot be
// locked it warns once and the run goes on without the lock. kComplete when the run may go
// on; kFailed once it gave up, its line said; kStopped for a stop, which ends the wait at once.
RunOutcome lockBoardDirectory(LockWaitServices& services);

// What the wait for a screen's lock works with.
struct ScreenWaitServices {
  StopCheck& stops;
  WaitClock& clock;
  // Takes the line, ending in a line feed, that says the run waits.
  std::function<void(std::string_view line)> report;
};

// Takes the lock of the screen `screen` ("the MONO screen") at `path`, just opened as `file`
// (OutputFile::tryLockForWriting), as lockBoardDirectory takes the directory's: the same tries,
// the same bound and words of the same kind, naming the screen. So runs in two directories that
// share a screen take turns at it. Where the file cannot be locked, notes a warning in `state`
// and goes on. Throws the RunError of giving up, and StopRequested for a stop.
void waitForScreenTurn(RunState& state, OutputFile& file, std::string_view screen,
                       const std::string& path, ScreenWaitServices& services);

}  // namespace brellnx

#endif  // BRELLNX_RUN_ONE_RUN_AT_A_TIME_H_
