#include "run/check.h"

#include "common/run_error.h"
#include "input/configuration.h"
#include "input/missing_input.h"
#include "input/scores.h"
#include "screens/screens.h"

namespace brellnx {
namespace {

void check(RunState& state, CheckServices& services) {
  // Output is best effort and gives up for a stop; the stop is then seen here, after each
  // piece of it, so that a stopped check never reports a run that would succeed.
  const auto show = [&](const std::string& text) {
    services.show(text);
    services.stops.check(Checkpoint::kBetweenStages);
  };
  const auto warn = [&] {
    reportWarnings(state, services.reportWarning);
    services.stops.check(Checkpoint::kBetweenStages);
  };
  readInputFile(kConfigurationFile, services.directory,
                [&] { readConfiguration(state, services.files, services.stops); });
  warn();
  readInputFile(kScoreFile, services.directory,
                [&] { readScores(state, services.files, services.stops); });
  noteSharedScreenFile(state, services.files);
  warn();
  for (const std::string& note : state.notes) {
    services.reportWarning("brellnx: note: " + note + "\n");
  }
  services.stops.check(Checkpoint::kBetweenStages);

  std::string screen;
  for (const std::string& line : monoScreenLines(state.config, state.scoreBoard)) {
    screen += line;
    screen += "\r\n";
  }
  show(services.forTerminal(screen));

  const RunConfig& config = state.config;
  checkScreenPaths(config, services.files);
  show("A run would write the MONO screen to " + quoted(config.monoScreenPath) +
       " and the ANSI screen to " + quoted(config.ansiScreenPath) + ".\n");
}

}  // namespace

RunOutcome checkOnce(CheckServices& services) {
  std::string why;
  Stop stop = Stop::kNone;  // a check shows nothing for a stop, which then ends the process
  const RunOutcome outcome = trapped([&](RunState& state) { check(state, services); }, why, stop);
  if (outcome == RunOutcome::kFailed) {
    services.reportFailure("brellnx: " + why + "\n");
    // A stop that came while the failure line waited to be written is what the check ends by.
    if (services.stops.requested(Checkpoint::kBetweenStages) != Stop::kNone) {
      return RunOutcome::kBroken;
    }
  }
  return outcome;
}

}  // namespace brellnx
