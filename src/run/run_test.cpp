#include "run/run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/system_failure.h"
#include "support/fake_current_directory.h"
#include "support/fake_file_system.h"
#include "support/fake_terminal.h"
#include "support/screen_texts.h"
#include "support/stop_checks.h"

namespace brellnx::test {
namespace {

const char kConfig[] = "Board\r\nspare\r\nmono.txt\r\nansi.ans\r\nSaturday\r\n";

struct FakeRun {
  FakeFileSystem files;
  FakeCurrentDirectory directory;
  StopAt stops;
  FakeTerminal terminal;
  FakeKeyboard keyboard;
  TextScreen screen{terminal};
  std::string errors;
  // Called with each line reported, once it is in `errors`.
  std::function<void(std::string_view)> onReport = [](std::string_view) {};
  RunOutcome outcome{};

  explicit FakeRun(std::size_t breakAt = 0, Stop stop = Stop::kBreak) : stops(breakAt, stop) {
    files.files["brellnx.cfg"].bytes = kConfig;
    files.files["brellnx.dat"].bytes = "Lions\r\n21\r\nTigers\r\n14\r\n";
  }
  RunOutcome go() {
    const auto report = [this](std::string_view line) {
      errors += line;
      onReport(line);
    };
    directory.names.emplace();
    for (const auto& [name, file] : files.files) directory.names->push_back(name);
    RunServices services{.files = files,
                         .directory = directory,
                         .stops = stops,
                         .screen = screen,
                         .keyboard = keyboard,
                         .reportFailure = report,
                         .reportWarning = report};
    return outcome = runOnce(services);
  }
  bool showed(const std::string& text) const {
    return std::find(terminal.texts.begin(), terminal.texts.end(), text) != terminal.texts.end();
  }
};

const std::string kThanks = kBannerTexts.back().text;

TEST(Run, UsesOneFileAtATimeInOrder) {
  FakeRun run;
  EXPECT_EQ(run.go(), RunOutcome::kComplete);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.files.mostOpenAtOnce, 1);
  EXPECT_EQ(run.files.openFiles, 0);
  std::vector<std::string> opened;
  for (const auto& call : run.files.calls) {
    if (call.starts_with("open")) opened.push_back(call);
  }
  const std::vector<std::string> expected = {"open-read brellnx.cfg", "open-read brellnx.dat",
                                             "open-write mono.txt", "open-write ansi.ans"};
  EXPECT_EQ(opened, expected);
  EXPECT_TRUE(run.showed(kMonoMessage.text) && run.showed(kAnsiMessage.text));
  EXPECT_EQ(run.terminal.row, 12) << "the cursor ends below the last text";
  EXPECT_TRUE(run.terminal.cursorVisible);
}

TEST(Run, AFailureEndsTheRunWithOneLine) {
  const std::string noSuchFile = systemReason(SystemFailure::kNoSuchFile);
  struct Case {
    const char* label;
    const char* file;
    const char* bytes;  // nullptr: the file is missing
    std::string error;
  } cases[] = {
      {"no configuration", "brellnx.cfg", nullptr,
       "brellnx: cannot open 'brellnx.cfg' in '/home/bbs': " + noSuchFile + "\n"},
      {"four items", "brellnx.cfg", "b\r\ns\r\nm\r\na\r\n",
       "brellnx: brellnx.cfg holds 4 items; five are needed: the board's name, a spare item, the "
       "MONO screen's path, the ANSI screen's path and the \"Scores from\" text\n"},
      {"no data", "brellnx.dat", nullptr,
       "brellnx: cannot open 'brellnx.dat' in '/home/bbs': " + noSuchFile + "\n"},
      {"empty data", "brellnx.dat", "", "brellnx: brellnx.dat: the file is empty\n"},
  };
  for (const auto& c : cases) {
    FakeRun run;
    if (c.bytes) {
      run.files.files[c.file].bytes = c.bytes;
    } else {
      run.files.files.erase(c.file);
    }
    EXPECT_EQ(run.go(), RunOutcome::kFailed) << c.label;
    EXPECT_EQ(run.errors, c.error) << c.label;
    EXPECT_TRUE(run.showed(kThanks)) << c.label;
    EXPECT_FALSE(run.showed(kMonoMessage.text)) << c.label;
    EXPECT_EQ(run.terminal.row, 20) << c.label << ": the cursor ends below the banner";
    EXPECT_EQ(run.files.openFiles, 0) << c.label;
    EXPECT_EQ(exitStatus(run.outcome), 1) << c.label;
  }
}

// A screen's path that leads to an input through another view (an overlay's lower directory,
// a FUSE mirror, a case variant where inode numbers are made up) has another identity, and is
// told by its bytes: refused before anything is cut, both inputs as they were. Only at one
// length are the bytes read, and where the screen cannot be read again, one length and one
// time count as one file.
TEST(Run, AScreenThatHoldsAnInputsBytesIsRefusedBeforeAnythingIsCut) {
  const std::string data = "Lions\r\n21\r\nTigers\r\n14\r\n";
  const std::string refused = "brellnx: the MONO screen 'mono.txt' is the score file brellnx.dat\n";
  const struct {
    const char* label;
    std::function<void(FakeFileSystem&)> arrange;
    std::string errors;              // "" for a run that writes both screens
    std::vector<std::string> reads;  // every open for reading, and every reopening
  } rows[] = {
      {"another view of brellnx.dat",
       [](FakeFileSystem& f) { f.otherViews["mono.txt"] = "brellnx.dat"; },
       refused,
       {"open-read brellnx.cfg", "open-read brellnx.dat", "reopen-read mono.txt",
        "open-read brellnx.dat"}},
      {"another view of brellnx.cfg, as the ANSI screen",
       [](FakeFileSystem& f) { f.otherViews["ansi.ans"] = "brellnx.cfg"; },
       "brellnx: the ANSI screen 'ansi.ans' is the configuration file brellnx.cfg\n",
       {"open-read brellnx.cfg", "open-read brellnx.dat", "reopen-read ansi.ans",
        "open-read brellnx.cfg"}},
      {"an old screen as long as brellnx.dat",
       [&](FakeFileSystem& f) { f.files["mono.txt"].bytes = std::string(data.size(), 'x'); },
       "",
       {"open-read brellnx.cfg", "open-read brellnx.dat", "reopen-read mono.txt",
        "open-read brellnx.dat"}},
      {"an old screen of another length",
       [](FakeFileSystem& f) { f.files["mono.txt"].bytes = "old"; },
       "",
       {"open-read brellnx.cfg", "open-read brellnx.dat"}},
      {"another view that cannot be read again",
       [](FakeFileSystem& f) {
         f.otherViews["mono.txt"] = "brellnx.dat";
         f.reopenRefused = true;
       },
       refused,
       {"open-read brellnx.cfg", "open-read brellnx.dat"}},
      {"an old screen as long, not readable again, of another time",
       [&](FakeFileSystem& f) {
         f.files["mono.txt"] = {.bytes = std::string(data.size(), 'x'), .modified = 7};
         f.reopenRefused = true;
       },
       "",
       {"open-read brellnx.cfg", "open-read brellnx.dat"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    FakeRun run;
    row.arrange(run.files);
    const std::string config = run.files.files["brellnx.cfg"].bytes;
    EXPECT_EQ(run.go(), row.errors.empty() ? RunOutcome::kComplete : RunOutcome::kFailed);
    EXPECT_EQ(run.errors, row.errors);
    EXPECT_EQ(run.files.files["brellnx.cfg"].bytes, config);
    EXPECT_EQ(run.files.files["brellnx.dat"].bytes, data);
    std::vector<std::string> reads;
    for (const auto& call : run.files.calls) {
      if (call.starts_with("open-read") || call.starts_with("reopen-read")) reads.push_back(call);
    }
    EXPECT_EQ(reads, row.reads);
    EXPECT_EQ(run.files.openFiles, 0);
  }
}

// Standard output or standard error that writes an input through another view is refused by
// its bytes, as a screen is.
TEST(Run, AStandardStreamThatHoldsAnInputsBytesIsRefused) {
  for (const auto stream : {FileSystem::Stream::kOutput, FileSystem::Stream::kError}) {
    FakeFileSystem files;
    files.files["brellnx.cfg"].bytes = kConfig;
    files.files["brellnx.dat"].bytes = "Lions\r\n21\r\n";
    files.streamViews[stream] = "brellnx.dat";
    const std::optional<StreamOnAnInput> found = standardStreamOnAnInput(files);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->errorIsAnInput, stream == FileSystem::Stream::kError);
    EXPECT_TRUE(found->why.starts_with(stream == FileSystem::Stream::kError
                                           ? "standard error is the score file brellnx.dat"
                                           : "standard output is the score file brellnx.dat"))
        << found->why;
    files.files["other.txt"].bytes = "Tigers\r\n14\r\n";
    files.streamViews[stream] = "other.txt";
    EXPECT_FALSE(standardStreamOnAnInput(files)) << "as long, but other bytes";
  }
}

// Each screen's file is locked while it is written, one at a time, after another run's turn
// at it; a screen whose file system has no locks is warned of and written all the same.
TEST(Run, EachScreenIsWrittenInItsTurn) {
  FakeRun waits;
  waits.files.lockTries = {{LockTry::Result::kHeld, {}}, {LockTry::Result::kTaken, {}}};
  EXPECT_EQ(waits.go(), RunOutcome::kComplete);
  EXPECT_EQ(waits.errors, "");
  EXPECT_EQ(waits.files.locksTaken, 2);

  FakeRun unlockable;
  unlockable.files.lockTries = {{LockTry::Result::kCannotLock, "No locks available"}};
  EXPECT_EQ(unlockable.go(), RunOutcome::kComplete);
  EXPECT_EQ(unlockable.errors,
            "brellnx: warning: cannot lock 'mono.txt' so that runs there take turns: No locks "
            "available; this run goes on without the lock, and a run there at the same time can "
            "mix its screens with this one's\n");
  EXPECT_EQ(unlockable.files.files["mono.txt"].bytes.size(), 1098u + 5u) << "written all the same";
}

TEST(Run, ABreakAtAnyCheckStopsTheRunThereWithEveryFileClosed) {
  FakeRun complete;
  complete.go();
  const std::size_t checks = complete.stops.seen.size();
  ASSERT_GT(checks, 8u);
  for (std::size_t at = 1; at <= checks; ++at) {
    FakeRun run(at);
    EXPECT_EQ(run.go(), RunOutcome::kStopped) << "break at check " << at;
    EXPECT_EQ(run.stops.seen.size(), at) << "the run went on past check " << at;
    EXPECT_EQ(run.terminal.texts.back(), kBreakText) << "break at check " << at;
    EXPECT_EQ(run.keyboard.discards, 1) << "break at check " << at;
    EXPECT_EQ(run.errors, "") << "break at check " << at;
    EXPECT_EQ(run.files.openFiles, 0) << "break at check " << at;
  }
}

// The run looks for a stop once more after the ANSI screen is closed: a stop that arrived
// while its last block was written ends the run as a stop, with both screens complete.
TEST(Run, AStopAtTheLastCheckIsNotACompleteRun) {
  FakeRun complete;
  complete.go();
  for (const Stop stop : {Stop::kBreak, Stop::kTerminate}) {
    FakeRun run(complete.stops.seen.size(), stop);
    EXPECT_EQ(run.go(), RunOutcome::kStopped);
    EXPECT_NE(exitStatus(run.outcome), 0);
    EXPECT_EQ(run.files.files["mono.txt"].bytes, complete.files.files["mono.txt"].bytes);
    EXPECT_EQ(run.files.files["ansi.ans"].bytes, complete.files.files["ansi.ans"].bytes)
        << "the last look comes once the ANSI screen is written";
  }
}

// The last stage warns of an input changed during the run, and a stop arrives while it does:
// the run ends by that stop, never as a complete run.
TEST(Run, AStopDuringTheLastStageEndsTheRunByIt) {
  FakeRun run;
  run.files.beforeCall = [&run](const std::string& call) {
    if (call == "open-write ansi.ans") run.files.files["brellnx.cfg"].bytes += "changed\r\n";
  };
  run.onReport = [&run](std::string_view line) {
    if (line.find("changed while it was being read") != std::string_view::npos) {
      run.stops.arrive(Stop::kTerminate);
    }
  };
  EXPECT_EQ(run.go(), RunOutcome::kStopped);
  EXPECT_NE(exitStatus(run.outcome), 0);
  EXPECT_NE(run.errors.find("brellnx.cfg changed"), std::string::npos) << run.errors;
}

TEST(Run, ABreakWhileWritingTheMonoScreenKeepsWhatWasWrittenAndNoAnsiFile) {
  FakeRun complete;
  complete.go();
  const std::string mono = complete.files.files["mono.txt"].bytes;
  const auto& seen = complete.stops.seen;
  const std::size_t firstLine =
      std::find(seen.begin(), seen.end(), Checkpoint::kBeforeLine) - seen.begin() + 1;

  FakeRun run(firstLine + 5);  // before line 6
  EXPECT_EQ(run.go(), RunOutcome::kStopped);
  std::size_t fiveLines = 0;
  for (int line = 0; line < 5; ++line) fiveLines = mono.find("\r\n", fiveLines) + 2;
  EXPECT_EQ(run.files.files["mono.txt"].bytes, mono.substr(0, fiveLines));
  EXPECT_FALSE(run.files.files.contains("ansi.ans"));
  EXPECT_EQ(run.files.openFiles, 0);
}

TEST(Run, ATerminateOrAHangUpStopsLikeABreakButShowsNothingAndWaitsForNoKey) {
  FakeRun complete;
  complete.go();
  const auto& seen = complete.stops.seen;
  const std::size_t firstLine =
      std::find(seen.begin(), seen.end(), Checkpoint::kBeforeLine) - seen.begin() + 1;
  const std::string mono = complete.files.files["mono.txt"].bytes;
  std::size_t fiveLines = 0;
  for (int line = 0; line < 5; ++line) fiveLines = mono.find("\r\n", fiveLines) + 2;
  for (const Stop stop : {Stop::kTerminate, Stop::kHangUp}) {
    FakeRun run(firstLine + 5, stop);  // before line 6
    run.keyboard.someoneThere = true;
    EXPECT_EQ(run.go(), RunOutcome::kStopped);
    EXPECT_FALSE(run.showed(kBreakText));
    EXPECT_EQ(run.keyboard.discards, 0);
    EXPECT_EQ(run.keyboard.keysWaitedFor, 0);
    EXPECT_EQ(run.stops.acknowledged, 0) << "only a break is taken in hand to be shown";
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.files.openFiles, 0);
    EXPECT_EQ(run.files.files["mono.txt"].bytes, mono.substr(0, fiveLines));
    EXPECT_FALSE(run.files.files.contains("ansi.ans"));
    EXPECT_TRUE(run.terminal.cursorVisible);
    EXPECT_TRUE(run.terminal.coloursReset);
  }
}

// The platform's calls that wait give up with StopRequested when a stop comes meanwhile.
TEST(Run, ACallThatGivesUpForAStopEndsTheRunAsAStopAtACheckDoes) {
  const struct {
    const char* call;  // the first call that gives up
    Stop stop;
    bool monoShown;
  } cases[] = {
      {"open-read brellnx.cfg", Stop::kBreak, false},
      {"read", Stop::kHangUp, false},
      {"open-write mono.txt", Stop::kBreak, true},
      {"write", Stop::kTerminate, true},
  };
  for (const auto& c : cases) {
    FakeRun run;
    run.files.files["brellnx.cfg"].bytes = "b,s,mono.txt,ansi.ans,f";  // one block, 23 bytes
    run.files.beforeCall = [&c](const std::string& call) {
      if (call.starts_with(c.call)) throw StopRequested{c.stop};
    };
    EXPECT_EQ(run.go(), RunOutcome::kStopped) << c.call;
    EXPECT_EQ(run.showed(kBreakText), c.stop == Stop::kBreak) << c.call;
    EXPECT_EQ(run.stops.acknowledged, c.stop == Stop::kBreak ? 1 : 0) << c.call;
    EXPECT_EQ(run.showed(kMonoMessage.text), c.monoShown) << c.call;
    EXPECT_FALSE(run.showed(kAnsiMessage.text)) << c.call;
    EXPECT_EQ(run.errors, "") << c.call;
    EXPECT_EQ(run.files.openFiles, 0) << c.call;
    EXPECT_TRUE(run.terminal.cursorVisible) << c.call;
  }
}

TEST(Run, AnUnforeseenExceptionIsReportedAndTheScreenStillFinished) {
  FakeRun run;
  // An out_of_range is not a RunError, so it falls to the last handler in trapped, which makes a
  // failure of it; runOnce then finishes the screen as after other failures.
  run.files.beforeCall = [](const std::string& call) {
    if (call == "open-read brellnx.dat") throw std::out_of_range("entry 25");
  };
  EXPECT_EQ(run.go(), RunOutcome::kFailed);
  EXPECT_EQ(run.errors, "brellnx: internal error: entry 25\n");
  EXPECT_EQ(run.files.openFiles, 0);
  EXPECT_TRUE(run.terminal.cursorVisible);
  EXPECT_TRUE(run.terminal.coloursReset);
}

TEST(Run, AFailedMonoScreenShowsOnlyTheMonoMessage) {
  FakeRun run;
  run.files.files["brellnx.cfg"].bytes = "b\r\ns\r\nmissing/mono.txt\r\nansi.ans\r\nf\r\n";
  EXPECT_EQ(run.go(), RunOutcome::kFailed);
  EXPECT_TRUE(run.showed(kMonoMessage.text));
  EXPECT_FALSE(run.showed(kAnsiMessage.text));
  EXPECT_FALSE(run.files.files.contains("ansi.ans"));
}

// Each way a body can end becomes one result; only a failure has a line to report.
TEST(ErrorTrap, GivesOneResultForEachEnd) {
  // Plain fields, not a RunResult: g++ 12 at -O3 takes the strings of an array of aggregates
  // for uninitialised on the path where building one of them throws.
  const struct {
    const char* label;
    std::function<void()> body;
    RunOutcome outcome;
    const char* why;
    Stop stop;
    const char* reported;
  } cases[] = {
      {"returns", [] {}, RunOutcome::kComplete, "", Stop::kNone, ""},
      {"RunError", [] { throw RunError("brellnx.dat: the file is empty"); }, RunOutcome::kFailed,
       "brellnx.dat: the file is empty", Stop::kNone, "brellnx: brellnx.dat: the file is empty\n"},
      {"out of memory", [] { throw std::bad_alloc(); }, RunOutcome::kFailed, "out of memory",
       Stop::kNone, "brellnx: out of memory\n"},
      {"another exception", [] { throw std::out_of_range("entry 25"); }, RunOutcome::kFailed,
       "internal error: entry 25", Stop::kNone, "brellnx: internal error: entry 25\n"},
      {"a stop", [] { throw StopRequested{Stop::kHangUp}; }, RunOutcome::kStopped, "",
       Stop::kHangUp, ""},
  };
  for (const auto& c : cases) {
    const RunResult result = errorTrap([&](RunState&) { c.body(); });
    EXPECT_EQ(result.outcome, c.outcome) << c.label;
    EXPECT_EQ(result.why, c.why) << c.label;
    EXPECT_EQ(result.stop, c.stop) << c.label;
    std::string reported;
    EXPECT_EQ(reportIfFailed(result, [&](std::string_view line) { reported += line; }), c.outcome)
        << c.label;
    EXPECT_EQ(reported, c.reported) << c.label;
  }
}

// What a run or a check does at each stage, recorded in the file system's own log of calls,
// and where it is told to fail.
class RecordedActions : public StageActions {
 public:
  RecordedActions(FakeFileSystem& files, std::string failAt) : files_(files), failAt_(failAt) {}

  void begin() override { enter("begin"); }
  void inputsRead(RunState& state) override {
    enter("inputs read");
    // Noted after enter, so a failure at this stage leaves no warning.
    state.warnings.push_back("noted at the inputs");
  }
  void screen(RunState&, ScreenKind kind) override {
    enter(kind == ScreenKind::kMono ? "MONO" : "ANSI");
  }
  void end(RunState&) override { enter("end"); }

 private:
  // Logs the stage before it fails, so the failing stage is itself in the log.
  void enter(const std::string& stage) {
    files_.calls.push_back(stage);
    if (stage == failAt_) throw RunError("failed at " + stage);
  }

  FakeFileSystem& files_;
  std::string failAt_;
};

// The one pipeline that a run and a check both walk: the inputs are read between the first
// stage and the screens, each stage once and in order, a failure ends the walk where it comes,
// and each stage's warnings are reported after it.
TEST(Stages, AreWalkedOnceInOrderAndAFailureEndsThemWhereItComes) {
  const std::vector<std::string> all = {
      "begin", "open-read brellnx.cfg", "open-read brellnx.dat", "inputs read", "MONO", "ANSI",
      "end"};
  for (std::size_t failing = 0; failing <= all.size(); ++failing) {
    const std::string failAt = failing < all.size() ? all[failing] : "";
    if (failAt.starts_with("open-read")) continue;  // the readers' own failures are their tests'
    SCOPED_TRACE(failAt.empty() ? "no failure" : failAt);
    FakeFileSystem files;
    files.files["brellnx.cfg"].bytes = kConfig;
    files.files["brellnx.dat"].bytes = "Lions\r\n21\r\nTigers\r\n14\r\n";
    FakeCurrentDirectory directory;
    StopAt stops(0, Stop::kBreak);
    std::string warnings;
    const std::function<void(std::string_view)> report = [&](std::string_view line) {
      warnings += line;
    };
    RecordedActions actions(files, failAt);
    const RunResult result = walkStages(
        {.files = files, .directory = directory, .stops = stops, .reportWarning = report}, actions);
    std::vector<std::string> stages;
    for (const std::string& call : files.calls) {
      if (std::find(all.begin(), all.end(), call) != all.end()) stages.push_back(call);
    }
    const std::size_t reached = failAt.empty() ? all.size() : failing + 1;
    EXPECT_EQ(stages, std::vector<std::string>(all.begin(), all.begin() + reached));
    EXPECT_EQ(result.outcome, failAt.empty() ? RunOutcome::kComplete : RunOutcome::kFailed);
    EXPECT_EQ(result.why, failAt.empty() ? "" : "failed at " + failAt);
    const bool warned = reached > 4 || failAt.empty();
    EXPECT_EQ(warnings, warned ? "brellnx: warning: noted at the inputs\n" : "");
    EXPECT_EQ(files.openFiles, 0);
  }
}

}  // namespace
}  // namespace brellnx::test
