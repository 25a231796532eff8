#include "run/check.h"

#include "common/run_error.h"
#include "run/console.h"
#include "screens/screens.h"

namespace brellnx {
namespace {

std::string noteLine(const std::string& note) { return "brellnx: note: " + note + "\n"; }

// A check: the banner's size rule without the banner, the notes and the preview once the
// inputs are read, each screen's path opened as the run would open it, and the report.
class CheckActions : public StageActions {
 public:
  explicit CheckActions(CheckServices& services) : services_(services) {}

  void begin() override { checkBannerFits(services_.terminalSize); }

  // Both paths naming one file is warned of now: a check makes no MONO file to find it by.
  void inputsRead(RunState& state) override {
    noteSharedScreenFile(state, services_.files);
    reportWarnings(state, services_.reportWarning);
    services_.breaks.check(Checkpoint::kBetweenStages);
    for (const std::string& note : state.notes) services_.reportWarning(noteLine(note));
    state.notes.clear();
    services_.breaks.check(Checkpoint::kBetweenStages);
    std::string screen;
    for (const std::string& line : monoScreenLines(state.config, state.scoreBoard)) {
      screen += line;
      screen += "\r\n";
    }
    show(services_.forTerminal(screen));
  }

  void screen(RunState& state, ScreenKind kind) override {
    const std::string note = kind == ScreenKind::kMono
                                 ? checkMonoScreenPath(state, services_.files)
                                 : checkAnsiScreenPath(state, services_.files);
    if (!note.empty()) services_.reportWarning(noteLine(note));
  }

  void end(RunState& state) override {
    const RunConfig& config = state.config;
    show("A run would write the MONO screen to " + quoted(config.monoScreenPath) +
         " and the ANSI screen to " + quoted(config.ansiScreenPath) + ".\n");
  }

 private:
  // Output gives up for a stop; the stop is then seen here, after each piece of it, so that a
  // stopped check never reports a run that would succeed.
  void show(const std::string& text) {
    services_.show(text);
    services_.breaks.check(Checkpoint::kBetweenStages);
  }

  CheckServices& services_;
};

}  // namespace

RunOutcome checkOnce(CheckServices& services) {
  std::string why;
  Stop stop = Stop::kNone;  // a check shows nothing for a stop, which then ends the process
  CheckActions actions(services);
  const RunOutcome outcome =
      walkStages({services.files, services.directory, services.breaks, services.reportWarning},
                 actions, why, stop);
  if (outcome == RunOutcome::kFailed) {
    services.reportFailure("brellnx: " + why + "\n");
    // A stop that came while the failure line waited to be written is what the check ends by.
    if (services.breaks.requested(Checkpoint::kBetweenStages) != Stop::kNone) {
      return RunOutcome::kBroken;
    }
  }
  return outcome;
}

}  // namespace brellnx
