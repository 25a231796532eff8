/*
 * Makes a run wait its turn for a lock, either the board directory's or that of one screen's file.
 * Both entry points fill a Turn with their own way of trying and their own words, and waitForTurn
 * runs the one loop over it. They differ in how the wait ends: lockBoardDirectory reports warnings
 * and a failure itself and returns a RunOutcome, while waitForScreenTurn lets the error through
 * and leaves a warning in the caller's RunState.
 */
#include "run/one_run_at_a_time.h"

#include <functional>
#include <string>
#include <thread>

#include "common/error.h"
#include "common/messages.h"

namespace brellnx {
namespace {

class SystemWaitClock : public WaitClock {
 public:
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  void sleepFor(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }
};

std::string waitingLine(LockWaitServices& services) {
  return waitingForTheRun(services.directory.name(), services.lock.holder(),
                          kGiveUpWaitingAfter.count());
}

// Returned, not thrown: waitForTurn throws it. The holder is asked again here, so the process
// named can differ from the one in the waiting line.
RunError gaveUp(LockWaitServices& services) {
  return RunError(gaveUpWaiting(services.directory.name(), services.lock.holder(),
                                kGiveUpWaitingAfter.count()));
}

std::string cannotLock(LockWaitServices& services, const std::string& reason) {
  const std::string name = services.directory.name();
  // The error is built only for its text and is never thrown. A directory without a name is shown
  // as ".".
  return runsWithoutTheLock(
      systemError(Operation::kLock, name.empty() ? "." : name, reason, std::nullopt, kLockPurpose)
          .what());
}

// One wait for a lock, the directory's or a screen's: what it tries, and its words.
struct Turn {
  std::function<LockTry()> tryLock;
  // Functions, not finished texts, so that the lock's holder is asked only at the moment a line is
  // needed.
  std::function<std::string()> waitingLine;
  std::function<RunError()> gaveUp;
  std::function<std::string(const std::string& reason)> cannotLock;
};

// The one way a run waits for its turn: tries every kTryLockEvery, says once after
// kSayWaitingAfter that it waits, and gives up after kGiveUpWaitingAfter. Where there is no
// lock to take, a warning is noted and the run goes on.
void waitForTurn(RunState& state, const Turn& turn, StopCheck& stops, WaitClock& clock,
                 const std::function<void(std::string_view line)>& report) {
  const auto start = clock.now();
  for (bool said = false;;) {
    // The try comes before the look at the clock, so a free lock is taken without a sleep, and one
    // let go during the last sleep is still taken at the bound.
    const LockTry attempt = turn.tryLock();
    if (attempt.result == LockTry::Result::kTaken) return;
    if (attempt.result == LockTry::Result::kCannotLock) {
      state.warnings.push_back(turn.cannotLock(attempt.reason));
      return;
    }
    // The wait ends as a stage's check does.
    stops.check(Checkpoint::kBetweenStages);
    const auto waited = clock.now() - start;
    // Looked at before the waiting line, so a pass that comes back past the bound gives up without
    // first saying that it waits.
    if (waited >= kGiveUpWaitingAfter) throw turn.gaveUp();
    if (!said && waited >= kSayWaitingAfter) {
      report(turn.waitingLine());
      said = true;
    }
    clock.sleepFor(kTryLockEvery);
  }
}

void waitForTheLock(RunState& state, LockWaitServices& services) {
  // The lambdas hold references, which is enough because the Turn is used only until waitForTurn
  // returns.
  const Turn turn{
      .tryLock = [&] { return services.lock.tryLock(); },
      .waitingLine = [&] { return waitingLine(services); },
      .gaveUp = [&] { return gaveUp(services); },
      .cannotLock = [&](const std::string& reason) { return cannotLock(services, reason); }};
  waitForTurn(state, turn, services.stops, services.clock, services.report);
}

}  // namespace

void waitForScreenTurn(RunState& state, OutputFile& file, std::string_view screen,
                       const std::string& path, ScreenWaitServices& services) {
  const long long seconds = kGiveUpWaitingAfter.count();
  const Turn turn{
      .tryLock = [&] { return file.tryLockForWriting(); },
      .waitingLine = [&] { return waitingForTheScreen(screen, path, seconds); },
      .gaveUp = [&] { return RunError(gaveUpOnTheScreen(screen, path, seconds)); },
      .cannotLock =
          [&](const std::string& reason) {
            return runsWithoutTheLock(
                systemError(Operation::kLock, path, reason, std::nullopt, kLockPurpose).what());
          }};
  waitForTurn(state, turn, services.stops, services.clock, services.report);
}

WaitClock& systemWaitClock() {
  static SystemWaitClock clock;
  return clock;
}

RunOutcome lockBoardDirectory(LockWaitServices& services) {
  const RunResult result = errorTrap([&](RunState& state) {
    waitForTheLock(state, services);
    // Skipped when the wait throws, which loses nothing: waitForTurn notes a warning only just
    // before it returns normally.
    reportWarnings(state, services.report);
  });
  return reportIfFailed(result, services.report);
}

}  // namespace brellnx
