#include "run/check.h"

#include "common/error.h"
#include "common/messages.h"
#include "common/terminal_text.h"
#include "run/console.h"
#include "screens/caller_terminal.h"
#include "screens/screens.h"

namespace brellnx {
namespace {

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
    services_.stops.check(Checkpoint::kBetweenStages);
    for (const CutNote& note : state.notes) {
      services_.reportWarning(
          noteLine(inFile(note.file, cutText(note.where, note.value, note.width))));
    }
    state.notes.clear();
    services_.stops.check(Checkpoint::kBetweenStages);
    show(preview(state));
  }

  void screen(RunState& state, ScreenKind kind) override {
    const std::string note = kind == ScreenKind::kMono
                                 ? checkMonoScreenPath(state, services_.files)
                                 : checkAnsiScreenPath(state, services_.files);
    if (!note.empty()) services_.reportWarning(noteLine(note));
  }

  void end(RunState& state) override {
    const RunConfig& config = state.config;
    show(checkReport(config.monoScreenPath, config.ansiScreenPath));
  }

 private:
  // What callers will see: the ANSI screen as a run writes it, drawn as a caller's terminal
  // draws it, the data's control bytes and sequences acted on as the screen's own are, and
  // then only the finished grid shown; or the MONO screen as a run writes it. The data's bytes
  // are made safe either way, and the sysop's screen is neither cleared nor is its cursor
  // moved.
  std::string preview(const RunState& state) const {
    if (services_.showsColours) {
      CallerTerminal caller;
      caller.draw(ansiScreenLines(state.config, state.scoreBoard));
      return caller.rows();
    }
    std::string screen;
    for (const std::string& line : monoScreenLines(state.config, state.scoreBoard)) {
      screen += shownData(line);
      screen += "\r\n";
    }
    return screen;
  }

  // Output gives up for a stop; the stop is then seen here, after each piece of it, so that a
  // stopped check never reports a run that would succeed.
  void show(const std::string& text) {
    services_.show(text);
    services_.stops.check(Checkpoint::kBetweenStages);
  }

  CheckServices& services_;
};

}  // namespace

RunOutcome checkOnce(CheckServices& services) {
  CheckActions actions(services);
  // A check shows nothing for a stop, which then ends the process.
  const RunResult result = walkStages({.files = services.files,
                                       .directory = services.directory,
                                       .stops = services.stops,
                                       .reportWarning = services.reportWarning},
                                      actions);
  const RunOutcome outcome = reportIfFailed(result, services.reportFailure);
  if (outcome == RunOutcome::kFailed) {
    // A stop that came while the failure line waited to be written is what the check ends by.
    if (services.stops.pending() != Stop::kNone) {
      return RunOutcome::kStopped;
    }
  }
  return outcome;
}

}  // namespace brellnx
