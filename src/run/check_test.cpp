// checkOnce on fakes: what --check shows, reports and ends with for each kind of board and
// terminal, and that it changes nothing. What only the real program can show (the locale's
// character set, a FIFO, a terminal's size as the system reports it) is in tests/check_test.cpp.

#include "run/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/terminal_text.h"
#include "support/fake_current_directory.h"
#include "support/fake_file_system.h"
#include "support/stop_checks.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

// A check of a board whose two inputs are a committed fixture's, on fakes, with everything it
// shows and reports recorded.
struct FakeCheck {
  FakeFileSystem files;
  FakeCurrentDirectory directory;
  StopAt stops;
  bool listable = true;  // whether the current directory can be listed
  bool showsColours = false;
  ScreenSize terminalSize;  // 80 by 25
  // What standard output does with each text; by default it takes it.
  std::function<void(std::string_view)> output = [](std::string_view) {};
  // What standard error does with each warning and note; by default it takes it.
  std::function<void(std::string_view)> errorOutput = [](std::string_view) {};
  std::vector<std::string> shown;
  std::vector<std::string> warnings;  // each warning and note
  std::vector<std::string> failures;

  explicit FakeCheck(const std::string& fixture, std::size_t stopAt = 0, Stop stop = Stop::kBreak)
      : stops(stopAt, stop) {
    // A terminal whose character set is not known: the preview shows the screen's own bytes.
    setTerminalCharacters({});
    for (const char* input : {"brellnx.cfg", "brellnx.dat"}) {
      files.files[input].bytes = readFile(goldenFixture(fixture) / input);
    }
  }

  RunOutcome go() {
    directory.names.reset();
    if (listable) {
      directory.names.emplace();
      for (const auto& [name, file] : files.files) directory.names->push_back(name);
    }
    CheckServices services{
        .files = files,
        .directory = directory,
        .stops = stops,
        .show =
            [this](std::string_view text) {
              output(text);
              shown.emplace_back(text);
            },
        .reportFailure = [this](std::string_view line) { failures.emplace_back(line); },
        .reportWarning =
            [this](std::string_view line) {
              warnings.emplace_back(line);
              errorOutput(line);
            },
        .showsColours = showsColours,
        .terminalSize = terminalSize,
    };
    return checkOnce(services);
  }

  // The calls that would change a file: none may come from a check.
  std::vector<std::string> changes() const {
    std::vector<std::string> found;
    for (const std::string& call : files.calls) {
      for (const char* change : {"open-write", "create", "cut", "write"}) {
        if (call.starts_with(change)) found.push_back(call);
      }
    }
    return found;
  }
};

// Each text as a line of standard error.
std::vector<std::string> lines(const std::vector<std::string>& texts) {
  std::vector<std::string> ended;
  for (const std::string& text : texts) ended.push_back(text + "\n");
  return ended;
}

// Which screen the check shows first: none, the MONO screen as a run writes it, or the ANSI
// screen as a caller's terminal draws it.
enum class Preview { kNone, kMono, kColour };

// The preview that a check of `fixture` shows: its MONO screen as committed, or the ANSI
// screen drawn with the colours as SGR sequences (committed beside it for "full" only).
std::string previewOf(const std::string& fixture, Preview preview) {
  if (preview == Preview::kNone) return "";
  return readFile(goldenFixture(fixture) /
                  (preview == Preview::kMono ? "scores.txt" : "colour-preview.txt"));
}

const std::string kWouldWrite =
    "A run would write the MONO screen to 'scores.txt' and the ANSI screen to 'scores.ans'.\n";

// What a check of fixture "full" notes: its "Scores from" text and one team are cut.
const std::vector<std::string> kFullNotes = {
    "brellnx: note: brellnx.cfg: item 5, the Scores from text, 'Week 14, Sunday December...', "
    "shows as its first 56 characters, 'Week 14, Sunday December 20 -- a From line longer than "
    "f'",
    "brellnx: note: brellnx.dat: line 9, 'Twenty Characters!!!', shows as its first 16 "
    "characters, 'Twenty Character'"};

const std::string kSixthItem =
    "brellnx: warning: brellnx.cfg: it holds a sixth item, 'a sixth', so an unquoted comma has "
    "probably moved the items down one place; put an item that holds a comma in double quotes";

const std::string kTooSmall40By25 =
    "brellnx: the terminal has 40 columns and 25 rows; the banner needs at least 58 columns and "
    "19 rows (64 by 20 to be drawn as designed); run it in a larger window, or with no terminal, "
    "as cron and systemd do";

struct CheckRow {
  const char* label;
  const char* fixture = "long-name";  // whose inputs the board holds, before `arrange`
  std::function<void(FakeCheck&)> arrange = {};
  RunOutcome outcome = RunOutcome::kComplete;
  Preview preview = Preview::kMono;
  std::vector<std::string> warnings = {};  // and notes, in the order reported
  std::string failure = "";
  std::string report = kWouldWrite;  // what is shown after the preview
};

// A check shows the screen that callers would see and then what a run would write; it reports
// each warning, then each note, and fails with the run's line where the run would fail. It
// never writes, cuts or makes a file.
TEST(CheckOnce, ShowsReportsAndEndsAsTheBoardAndTheTerminalSay) {
  const CheckRow rows[] = {
      {.label = "a clean check"},
      {.label = "texts that the screens cut", .fixture = "full", .warnings = kFullNotes},
      {.label = "a warning, then the notes",
       .fixture = "full",
       .arrange = [](FakeCheck& c) { c.files.files["brellnx.cfg"].bytes += "a sixth\r\n"; },
       .warnings = {kSixthItem, kFullNotes[0], kFullNotes[1]}},
      {.label = "colours shown",
       .fixture = "full",
       .arrange = [](FakeCheck& c) { c.showsColours = true; },
       .preview = Preview::kColour,
       .warnings = kFullNotes},
      {.label = "a missing input, in a directory that cannot be listed",
       .arrange =
           [](FakeCheck& c) {
             c.files.files.erase("brellnx.dat");
             c.listable = false;
           },
       .outcome = RunOutcome::kFailed,
       .preview = Preview::kNone,
       .failure = "brellnx: cannot open 'brellnx.dat': No such file",
       .report = ""},
      {.label = "an empty brellnx.dat after a warning",
       .arrange =
           [](FakeCheck& c) {
             c.files.files["brellnx.cfg"].bytes += "a sixth\r\n";
             c.files.files["brellnx.dat"].bytes = "";
           },
       .outcome = RunOutcome::kFailed,
       .preview = Preview::kNone,
       .warnings = {kSixthItem},
       .failure = "brellnx: brellnx.dat: the file is empty",
       .report = ""},
      {.label = "the ANSI screen's path is the score file",
       .fixture = "full",
       .arrange =
           [](FakeCheck& c) {
             c.files.files["brellnx.cfg"].bytes = configWith("scores.txt", "brellnx.dat");
           },
       .outcome = RunOutcome::kFailed,
       .warnings = kFullNotes,
       .failure = "brellnx: the ANSI screen 'brellnx.dat' is the score file brellnx.dat",
       .report = ""},
      {.label = "the MONO screen's path is the configuration file",
       .fixture = "full",
       .arrange =
           [](FakeCheck& c) {
             c.files.files["brellnx.cfg"].bytes = configWith("brellnx.cfg", "scores.ans");
           },
       .outcome = RunOutcome::kFailed,
       .warnings = kFullNotes,
       .failure = "brellnx: the MONO screen 'brellnx.cfg' is the configuration file brellnx.cfg",
       .report = ""},
      {.label = "the MONO screen's path is another view of the score file",
       .fixture = "full",
       .arrange =
           [](FakeCheck& c) {
             c.files.files["brellnx.cfg"].bytes = configWith("lower/brellnx.dat", "scores.ans");
             c.files.otherViews["lower/brellnx.dat"] = "brellnx.dat";
           },
       .outcome = RunOutcome::kFailed,
       .warnings = kFullNotes,
       .failure = "brellnx: the MONO screen 'lower/brellnx.dat' is the score file brellnx.dat",
       .report = ""},
      {.label = "both screens in one file",
       .fixture = "full",
       .arrange =
           [](FakeCheck& c) {
             c.files.files["brellnx.cfg"].bytes = configWith("same.txt", "same.txt");
           },
       .warnings = {"brellnx: warning: brellnx.cfg: items 3 and 4 name the same file, "
                    "'same.txt', which then holds only the ANSI screen, so callers of the "
                    "plain screen get escape codes; give each screen a path of its own",
                    kFullNotes[0], kFullNotes[1]},
       .report = "A run would write the MONO screen to 'same.txt' and the ANSI screen to "
                 "'same.txt'.\n"},
      {.label = "the MONO screen in a missing directory",
       .fixture = "full",
       .arrange =
           [](FakeCheck& c) {
             c.files.files["brellnx.cfg"].bytes = configWith("missing/scores.txt", "scores.ans");
           },
       .outcome = RunOutcome::kFailed,
       .warnings = kFullNotes,
       .failure = "brellnx: cannot create 'missing/scores.txt': No such file or directory",
       .report = ""},
      {.label = "what only the run can find of a screen's path",
       .arrange =
           [](FakeCheck& c) {
             c.files.writableNotes["scores.ans"] = "'scores.ans' is something to note";
           },
       .warnings = {"brellnx: note: 'scores.ans' is something to note"}},
      {.label = "a terminal too small for the banner",
       .arrange = [](FakeCheck& c) { c.terminalSize = {.rows = 25, .columns = 40}; },
       .outcome = RunOutcome::kFailed,
       .preview = Preview::kNone,
       .failure = kTooSmall40By25,
       .report = ""},
      {.label = "a terminal one row short of the banner",
       .arrange = [](FakeCheck& c) { c.terminalSize = {.rows = 18, .columns = 80}; },
       .outcome = RunOutcome::kFailed,
       .preview = Preview::kNone,
       .failure = "brellnx: the terminal has 80 columns and 18 rows; the banner needs at least "
                  "58 columns and 19 rows (64 by 20 to be drawn as designed); run it in a larger "
                  "window, or with no terminal, as cron and systemd do",
       .report = ""},
      {.label = "a terminal just large enough for the banner",
       .arrange = [](FakeCheck& c) { c.terminalSize = {.rows = 19, .columns = 58}; }},
      {.label = "standard output that takes nothing",
       .arrange =
           [](FakeCheck& c) {
             c.output = [](std::string_view) {
               throw RunError("cannot write to standard output: No space left on device");
             };
           },
       .outcome = RunOutcome::kFailed,
       .preview = Preview::kNone,
       .failure = "brellnx: cannot write to standard output: No space left on device",
       .report = ""},
  };
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.label);
    FakeCheck check(row.fixture);
    if (row.arrange) row.arrange(check);
    EXPECT_EQ(check.go(), row.outcome);
    std::vector<std::string> shown;
    if (row.preview != Preview::kNone) shown.push_back(previewOf(row.fixture, row.preview));
    if (!row.report.empty()) shown.push_back(row.report);
    EXPECT_EQ(check.shown, shown);
    EXPECT_EQ(check.warnings, lines(row.warnings));
    EXPECT_EQ(check.failures, lines(row.failure.empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{row.failure}));
    EXPECT_EQ(check.changes(), std::vector<std::string>{});
    EXPECT_EQ(check.files.openFiles, 0);
    EXPECT_EQ(check.files.locksTaken, 0) << "a check takes no screen's lock";
  }
}

// Each screen's path is looked at as the run would open it, MONO first, once the inputs are
// read; the terminal's size is asked before anything is read.
TEST(CheckOnce, ReadsTheInputsAndThenLooksAtEachScreensPath) {
  FakeCheck check("long-name");
  ASSERT_EQ(check.go(), RunOutcome::kComplete);
  std::vector<std::string> opened;
  for (const std::string& call : check.files.calls) {
    if (call.starts_with("open") || call.starts_with("check")) opened.push_back(call);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"open-read brellnx.cfg", "open-read brellnx.dat",
                                              "check-write scores.txt", "check-write scores.ans"}));

  FakeCheck small("long-name");
  small.terminalSize = {.rows = 25, .columns = 57};
  EXPECT_EQ(small.go(), RunOutcome::kFailed);
  EXPECT_EQ(small.files.calls, std::vector<std::string>{}) << "nothing is read";
}

// Whether `start` is the first items of `all`.
bool startsWith(const std::vector<std::string>& all, const std::vector<std::string>& start) {
  return start.size() <= all.size() && std::equal(start.begin(), start.end(), all.begin());
}

// A stop at any look ends the check there as a stop, with no failure line and nothing shown
// after it; a stop at the last look, once the report is shown, still makes no complete check.
TEST(CheckOnce, AStopAtAnyLookEndsTheCheckThereAsAStop) {
  FakeCheck complete("full");
  ASSERT_EQ(complete.go(), RunOutcome::kComplete);
  const std::size_t looks = complete.stops.seen.size();
  ASSERT_GT(looks, 8u);
  for (std::size_t at = 1; at <= looks; ++at) {
    SCOPED_TRACE("a stop at look " + std::to_string(at));
    FakeCheck check("full", at, at % 2 ? Stop::kBreak : Stop::kTerminate);
    EXPECT_EQ(check.go(), RunOutcome::kStopped);
    EXPECT_EQ(check.stops.seen.size(), at) << "the check went on past the stop";
    EXPECT_EQ(check.failures, std::vector<std::string>{});
    EXPECT_EQ(check.stops.acknowledged, 0) << "a check shows no break";
    EXPECT_EQ(check.files.openFiles, 0);
    EXPECT_EQ(check.changes(), std::vector<std::string>{});
    EXPECT_TRUE(startsWith(complete.shown, check.shown)) << "what was shown before the stop";
    EXPECT_TRUE(startsWith(complete.warnings, check.warnings)) << "what was reported before it";
  }
  FakeCheck last("full", looks);
  EXPECT_EQ(last.go(), RunOutcome::kStopped);
  EXPECT_EQ(last.shown, complete.shown);
  EXPECT_EQ(last.warnings, complete.warnings);
}

// A stop that ends a call that waits (opening, reading), or that comes while the failure line
// is written, ends the check as a stop too; the failure line is still reported.
TEST(CheckOnce, AStopInACallOrAfterAFailureEndsTheCheckAsAStop) {
  FakeCheck reading("full");
  reading.files.beforeCall = [](const std::string& call) {
    if (call == "open-read brellnx.dat") throw StopRequested{Stop::kHangUp};
  };
  EXPECT_EQ(reading.go(), RunOutcome::kStopped);
  EXPECT_EQ(reading.shown, std::vector<std::string>{});
  EXPECT_EQ(reading.failures, std::vector<std::string>{});
  EXPECT_EQ(reading.files.openFiles, 0);

  // The terminal is too small, so the check fails at its first stage, after its first look;
  // the stop comes after that look, and the look once the failure line is written finds it.
  FakeCheck failing("full", 2, Stop::kTerminate);
  failing.terminalSize = {.rows = 25, .columns = 40};
  EXPECT_EQ(failing.go(), RunOutcome::kStopped);
  EXPECT_EQ(failing.failures, lines({kTooSmall40By25}));
  EXPECT_EQ(failing.stops.seen.size(), 1u) << "the last look only looks: it takes nothing";
}

// A stop that arrives while a warning or a note is written ends the check at the next look:
// what follows it (the notes, the preview) is never shown.
TEST(CheckOnce, AStopWhileAReportIsWrittenEndsTheCheckBeforeWhatFollows) {
  // Warned of once the inputs are read, before the notes.
  const std::string sameFile =
      "brellnx: warning: brellnx.cfg: items 3 and 4 name the same file, 'same.txt', which then "
      "holds only the ANSI screen, so callers of the plain screen get escape codes; give each "
      "screen a path of its own";
  const struct {
    const char* label;
    std::string during;  // the report that the stop arrives during
    std::vector<std::string> reported;
  } rows[] = {
      {"the warning written once the inputs are read", sameFile, {sameFile}},
      {"a note", kFullNotes[0], {sameFile, kFullNotes[0], kFullNotes[1]}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    FakeCheck check("full");
    check.files.files["brellnx.cfg"].bytes = configWith("same.txt", "same.txt");
    check.errorOutput = [&](std::string_view line) {
      if (line == row.during + "\n") check.stops.arrive(Stop::kTerminate);
    };
    EXPECT_EQ(check.go(), RunOutcome::kStopped);
    EXPECT_EQ(check.warnings, lines(row.reported));
    EXPECT_EQ(check.shown, std::vector<std::string>{}) << "no preview";
    EXPECT_EQ(check.failures, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace brellnx::test
