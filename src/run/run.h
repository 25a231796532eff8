#ifndef BRELLNX_RUN_RUN_H_
#define BRELLNX_RUN_RUN_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/run_state.h"
#include "common/stops.h"
#include "platform/current_directory.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "run/text_screen.h"
#include "screens/screens.h"

namespace brellnx {

// What the run works with, handed in so that tests can replace any of it.
struct RunServices {
  FileSystem& files;
  // Where the input files are looked for, as a failure describes it when one is missing.
  CurrentDirectory& directory;
  StopCheck& stops;
  TextScreen& screen;
  Keyboard& keyboard;
  // Takes the one line, ending in a line feed, that says why a run failed.
  std::function<void(std::string_view line)> reportFailure;
  // Takes each line, ending in a line feed, that warns of something the run went on past.
  std::function<void(std::string_view line)> reportWarning;
};

enum class RunOutcome {
  kComplete,  // both screens written
  kFailed,    // a RunError ended the run; its line went to `reportFailure`
  kStopped,   // a stop (a break, a terminate, a hang-up) ended the run
};

// How a body run under the error trap ended.
struct RunResult {
  RunOutcome outcome = RunOutcome::kComplete;
  std::string why;          // for kFailed: what failed, which failureLine makes a line of
  Stop stop = Stop::kNone;  // for kStopped: which stop
};

// What a run and a check each do at the stages of the one pipeline that they both walk: the
// run draws and writes, the check changes nothing, and shows what the run would do.
class StageActions {
 public:
  virtual ~StageActions() = default;

  // Before the inputs are read: the banner, or whether it fits the terminal.
  virtual void begin() = 0;
  // Once both inputs are read: a check's notes and preview.
  virtual void inputsRead(RunState& state) = 0;
  // Each screen, MONO then ANSI: written, or its path checked as the run would open it.
  virtual void screen(RunState& state, ScreenKind kind) = 0;
  // Once both screens are done: a check's report of what a run would write.
  virtual void end(RunState& state) = 0;
};

// What the stages read the inputs with, and where their warnings go.
struct StageServices {
  FileSystem& files;
  CurrentDirectory& directory;
  StopCheck& stops;
  const std::function<void(std::string_view line)>& reportWarning;
};

// The one pipeline, for a run and a check alike: begin, read brellnx.cfg, read brellnx.dat,
// the inputs read, the MONO screen, the ANSI screen, end; each once, in this order, with a
// look for a stop before each and after the last, and the warnings each stage noted reported
// after it. Walked on a fresh RunState under the error trap (errorTrap).
RunResult walkStages(const StageServices& services, StageActions& actions);

// The error trap: runs `body` on a fresh RunState. A RunError, running out of memory or any
// other std::exception makes kFailed, saying what failed; a stop makes kStopped, saying which.
// Unwinding has closed every file that `body` opened by then.
RunResult errorTrap(const std::function<void(RunState&)>& body);

// Hands the failure line of a kFailed result to `report`; returns the result's outcome.
RunOutcome reportIfFailed(const RunResult& result,
                          const std::function<void(std::string_view line)>& report);

// Standard output or standard error opened on brellnx.cfg or brellnx.dat (a shell's >> or 1<>):
// the failure that a run or a check ends with before it reads or writes anything, and whether
// standard error is the one, in which case nothing may be written to it.
struct StreamOnAnInput {
  std::string why;
  bool errorIsAnInput = false;
};
std::optional<StreamOnAnInput> standardStreamOnAnInput(FileSystem& files);

// One run: the stages in their fixed order, each once, with a look for a stop before each.
// Every file a stage opened is closed, with what was written to it, however the run ends,
// and the screen is finished: cursor shown below the last text, terminal colours back. Only
// the operator's break shows "*Break*" and waits for a key.
RunOutcome runOnce(RunServices& services);

// Hands each warning the stages noted to `report` as one line, and forgets them.
void reportWarnings(RunState& state, const std::function<void(std::string_view)>& report);

// The exit status a caller sees for an outcome other than a stop, which ends the process by
// its own signal instead.
int exitStatus(RunOutcome outcome);

}  // namespace brellnx

#endif  // BRELLNX_RUN_RUN_H_
