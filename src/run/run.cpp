#include "run/run.h"

#include <functional>
#include <new>
#include <string>

#include "common/run_error.h"
#include "input/configuration.h"
#include "input/scores.h"
#include "platform/interrupts.h"
#include "run/console.h"
#include "screens/screens.h"

namespace brellnx {
namespace {

void runStages(RunState& state, RunServices& services) {
  FileSystem& files = services.files;
  BreakCheck& breaks = services.breaks;
  TextScreen& screen = services.screen;
  const std::function<void()> stages[] = {
      [&] { showBanner(screen); },
      [&] { readConfiguration(state, files, breaks); },
      [&] { readScores(state, files, breaks); },
      [&] { showProgress(screen, ScreenKind::kMono); },
      [&] {
        writeMonoScreen(state, files, breaks);
        noteSharedScreenFile(state, files);  // now that the MONO screen's file exists
      },
      [&] { showProgress(screen, ScreenKind::kAnsi); },
      [&] { writeAnsiScreen(state, files, breaks); },
  };
  for (const auto& stage : stages) {
    breaks.check(Checkpoint::kBetweenStages);
    stage();
    reportWarnings(state, services.reportWarning);
  }
  breaks.check(Checkpoint::kBetweenStages);
}

}  // namespace

void reportWarnings(RunState& state, const std::function<void(std::string_view)>& report) {
  for (const std::string& warning : state.warnings) report("brellnx: warning: " + warning + "\n");
  state.warnings.clear();
}

RunOutcome trapped(const std::function<void(RunState&)>& body, std::string& why) {
  RunState state;
  try {
    body(state);
    return RunOutcome::kComplete;
  } catch (const RunError& error) {
    why = error.what();
  } catch (const std::bad_alloc&) {
    why = "out of memory";
  } catch (const BreakRequested&) {
    // Unwinding has closed every open file by now.
    return RunOutcome::kBroken;
  }
  return RunOutcome::kFailed;
}

RunOutcome runOnce(RunServices& services) {
  std::string why;
  const RunOutcome outcome = trapped([&](RunState& state) { runStages(state, services); }, why);
  if (outcome == RunOutcome::kBroken) {
    try {
      showBreak(services.screen, services.keyboard);
    } catch (const RunError&) {
      // The break is what ends this run; a console that cannot show it changes nothing.
    }
  }
  services.screen.finish();
  if (outcome == RunOutcome::kFailed) services.reportFailure("brellnx: " + why + "\n");
  return outcome;
}

int exitStatus(RunOutcome outcome) { return outcome == RunOutcome::kComplete ? 0 : 1; }

bool SignalBreakCheck::requested(Checkpoint) { return pendingStop() != Stop::kNone; }

}  // namespace brellnx
