#include "run/check.h"

#include "common/run_error.h"
#include "input/configuration.h"
#include "input/scores.h"
#include "screens/bulletin_writer.h"
#include "screens/screens.h"

namespace brellnx {
namespace {

void check(RunState& state, CheckServices& services) {
  readConfiguration(state, services.files, services.breaks);
  reportWarnings(state, services.reportWarning);
  readScores(state, services.files, services.breaks);
  noteSharedScreenFile(state, services.files);
  reportWarnings(state, services.reportWarning);
  for (const std::string& note : state.notes)
    services.reportWarning("brellnx: note: " + note + "\n");

  std::string screen;
  for (const std::string& line : monoScreenLines(state.config, state.scoreBoard)) {
    screen += line;
    screen += "\r\n";
  }
  services.show(services.forTerminal(screen));

  const RunConfig& config = state.config;
  checkScreenPath(services.files, config.monoScreenPath);
  checkScreenPath(services.files, config.ansiScreenPath);
  services.show("A run would write the MONO screen to " + quoted(config.monoScreenPath) +
                " and the ANSI screen to " + quoted(config.ansiScreenPath) + ".\n");
}

}  // namespace

RunOutcome checkOnce(CheckServices& services) {
  std::string why;
  Stop stop = Stop::kNone;  // a check shows nothing for a stop, which then ends the process
  const RunOutcome outcome = trapped([&](RunState& state) { check(state, services); }, why, stop);
  if (outcome == RunOutcome::kFailed) services.reportFailure("brellnx: " + why + "\n");
  return outcome;
}

}  // namespace brellnx
