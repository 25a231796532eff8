#include "run/one_run_at_a_time.h"

#include <string>
#include <thread>

#include "common/run_error.h"
#include "common/system_error.h"

namespace brellnx {
namespace {

class SystemWaitClock : public WaitClock {
 public:
  std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
  void sleepFor(std::chrono::milliseconds time) override { std::this_thread::sleep_for(time); }
};

std::string directoryName(CurrentDirectory& directory) {
  const std::string name = directory.name();
  return quoted(name.empty() ? "." : name);
}

// " (process 4242)", or nothing where the system does not tell.
std::string holderText(RunLock& lock) {
  const std::optional<long long> pid = lock.holder();
  return pid ? " (process " + std::to_string(*pid) + ")" : "";
}

std::string waitingLine(TurnServices& services) {
  return "brellnx: waiting for the run in progress in " + directoryName(services.directory) +
         holderText(services.lock) + " to end, for at most " +
         std::to_string(kGiveUpWaitingAfter.count()) + " seconds\n";
}

RunError gaveUp(TurnServices& services) {
  return RunError("another run" + holderText(services.lock) + " has held the directory " +
                  directoryName(services.directory) + " for " +
                  std::to_string(kGiveUpWaitingAfter.count()) +
                  " seconds; this run gave up and wrote nothing");
}

std::string cannotLock(TurnServices& services, const std::string& reason) {
  const std::string name = services.directory.name();
  return std::string(systemError("lock", name.empty() ? "." : name, reason, std::nullopt,
                                 " so that runs there take turns")
                         .what()) +
         "; this run goes on without the lock, and a run there at the same time can mix its "
         "screens with this one's";
}

void waitForTheLock(RunState& state, TurnServices& services) {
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

RunOutcome takeTheBoardDirectory(TurnServices& services) {
  std::string why;
  Stop stop = Stop::kNone;
  const RunOutcome outcome = trapped(
      [&](RunState& state) {
        waitForTheLock(state, services);
        reportWarnings(state, services.report);
      },
      why, stop);
  if (outcome == RunOutcome::kFailed) services.report("brellnx: " + why + "\n");
  return outcome;
}

}  // namespace brellnx
