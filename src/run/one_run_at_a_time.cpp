#include "run/one_run_at_a_time.h"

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

RunError gaveUp(LockWaitServices& services) {
  return RunError(gaveUpWaiting(services.directory.name(), services.lock.holder(),
                                kGiveUpWaitingAfter.count()));
}

std::string cannotLock(LockWaitServices& services, const std::string& reason) {
  const std::string name = services.directory.name();
  return runsWithoutTheLock(
      systemError(Operation::kLock, name.empty() ? "." : name, reason, std::nullopt, kLockPurpose)
          .what());
}

void waitForTheLock(RunState& state, LockWaitServices& services) {
  const auto start = services.clock.now();
  for (bool said = false;;) {
    const LockTry attempt = services.lock.tryLock();
    if (attempt.result == LockTry::Result::kTaken) return;
    if (attempt.result == LockTry::Result::kCannotLock) {
      state.warnings.push_back(cannotLock(services, attempt.reason));
      return;
    }
    // The wait comes before the first stage, and ends as a stage's check does.
    services.stops.check(Checkpoint::kBetweenStages);
    const auto waited = services.clock.now() - start;
    if (waited >= kGiveUpWaitingAfter) throw gaveUp(services);
    if (!said && waited >= kSayWaitingAfter) {
      services.report(waitingLine(services));
      said = true;
    }
    services.clock.sleepFor(kTryLockEvery);
  }
}

}  // namespace

WaitClock& systemWaitClock() {
  static SystemWaitClock clock;
  return clock;
}

RunOutcome lockBoardDirectory(LockWaitServices& services) {
  const RunResult result = errorTrap([&](RunState& state) {
    waitForTheLock(state, services);
    reportWarnings(state, services.report);
  });
  return reportIfFailed(result, services.report);
}

}  // namespace brellnx
