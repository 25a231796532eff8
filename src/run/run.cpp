#include "run/run.h"

#include <functional>
#include <new>

#include "common/run_error.h"
#include "input/configuration.h"
#include "input/scores.h"
#include "platform/break_signal.h"
#include "screens/screens.h"

namespace brellnx {
namespace {

void runStages(RunState& state, RunServices& services) {
  FileSystem& files = services.files;
  BreakCheck& breaks = services.breaks;
  const std::function<void()> stages[] = {
      [&] { readConfiguration(state, files, breaks); },
      [&] { readScores(state, files, breaks); },
      [&] { writeMonoScreen(state, files, breaks); },
      [&] { writeAnsiScreen(state, files, breaks); },
  };
  for (const auto& stage : stages) {
    breaks.check(Checkpoint::kBetweenStages);
    stage();
  }
  breaks.check(Checkpoint::kBetweenStages);
}

RunOutcome fail(RunServices& services, const char* why) {
  services.errors << "brellnx: " << why << '\n' << std::flush;
  return RunOutcome::kFailed;
}

}  // namespace

RunOutcome runOnce(RunServices& services) {
  RunState state;
  try {
    runStages(state, services);
    return RunOutcome::kComplete;
  } catch (const RunError& error) {
    return fail(services, error.what());
  } catch (const std::bad_alloc&) {
    return fail(services, "out of memory");
  } catch (const BreakRequested&) {
    services.console << "*Break*\r\n" << std::flush;
    return RunOutcome::kBroken;
  }
}

int exitStatus(RunOutcome outcome) { return outcome == RunOutcome::kComplete ? 0 : 1; }

bool SignalBreakCheck::requested(Checkpoint) { return breakArrived(); }

}  // namespace brellnx
