// brellnx --check over the real binary on every target: it reads the inputs as a run does and
// shows what a run would write, and writes nothing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

ProgramResult check(const ScopedTempDir& dir, const std::string& locale = "C") {
  ProgramOptions options;
  options.arguments = {"--check"};
  options.environment = {"LC_ALL=" + locale};
  return runProgram(dir.path(), options);
}

std::string warning(const std::string& text) {
  return "brellnx: warning: " + text + target().lineEnd();
}

// What --check notes of the fixture "full", whose "Scores from" text and one team are cut.
const std::vector<std::string> kFullNotes = {
    "brellnx: note: brellnx.cfg: item 5, the Scores from text, 'Week 14, Sunday December...', "
    "shows as its first 56 characters, 'Week 14, Sunday December 20 -- a From line longer than "
    "f'",
    "brellnx: note: brellnx.dat: line 9, 'Twenty Characters!!!', shows as its first 16 "
    "characters, 'Twenty Character'"};

const std::string kWouldWrite =
    "A run would write the MONO screen to 'scores.txt' and the ANSI screen to 'scores.ans'.";

TEST(Check, ShowsTheMonoScreenAndTheFilesARunWouldWriteAndWritesNothing) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "scores.ans", "the board's live ANSI screen\r\n");
  const auto before = directoryContents(dir.path());
  const ProgramResult result = check(dir);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, kFullNotes[0] + target().lineEnd() + kFullNotes[1] + target().lineEnd());
  EXPECT_EQ(result.out,
            readFile(goldenFixture("full") / "scores.txt") + kWouldWrite + target().lineEnd());
  EXPECT_EQ(directoryContents(dir.path()), before) << "the directory changed";
}

// A configuration on which --check fails as the run would, with every warning before the
// failure.
struct FailingCheck {
  const char* label;
  std::string config;
  std::optional<std::string> data;  // none: there is no brellnx.dat
  std::vector<std::string> err;     // its lines; {dir}: the directory it runs in
  bool screenShown;
  std::function<void(const ScopedTempDir&)> arrange = {};  // the rest of the directory
};

const std::string kFullData = readFile(goldenFixture("full") / "brellnx.dat");

// Runs --check in `dir`, set up for `c`, then the run, each with `options`: both fail with
// c.err, the run without --check's notes, and --check changes nothing.
void expectCheckAndRunFail(const FailingCheck& c, const ScopedTempDir& dir,
                           const ProgramOptions& options = {}) {
  SCOPED_TRACE(c.label);
  writeFile(dir / "brellnx.cfg", c.config);
  if (c.data) writeFile(dir / "brellnx.dat", *c.data);
  if (c.arrange) c.arrange(dir);
  const auto before = directoryContents(dir.path());
  ProgramOptions checking = options;
  checking.arguments = {"--check"};
  checking.environment = {"LC_ALL=C"};
  const ProgramResult result = runProgram(dir.path(), checking);
  EXPECT_EQ(result.exitStatus, 1);
  std::string err, runErr;
  for (const std::string& line : c.err) {
    err += withRunDirectory(line, dir.path()) + target().lineEnd();
    if (!line.starts_with("brellnx: note: ")) {
      runErr += withRunDirectory(line, dir.path()) + target().lineEnd();
    }
  }
  EXPECT_EQ(result.err, err);
  EXPECT_EQ(result.out.find("@MORE@") != std::string::npos, c.screenShown) << result.out;
  EXPECT_EQ(result.out.find("A run would write"), std::string::npos);
  EXPECT_EQ(directoryContents(dir.path()), before) << "the directory changed";

  const ProgramResult run = runProgram(dir.path(), options);
  EXPECT_EQ(run.exitStatus, 1) << "the run";
  EXPECT_EQ(run.err, runErr) << "the run";
}

TEST(Check, SaysWhyARunWouldFailAndPrintsEveryWarning) {
  const std::string sixthItem =
      "brellnx: warning: brellnx.cfg: it holds a sixth item, 'a sixth', so an unquoted comma has "
      "probably moved the items down one place; put an item that holds a comma in double quotes";
  const std::string longName(256, 'n');
  const FailingCheck cases[] = {
      {"four items",
       "b\r\ns\r\nscores.txt\r\nscores.ans\r\n",
       kFullData,
       {"brellnx: brellnx.cfg holds 4 items; five are needed: the board's name, a spare item, the "
        "MONO screen's path, the ANSI screen's path and the \"Scores from\" text"},
       false},
      {"the MONO screen in a missing directory",
       configWith("nowhere/scores.txt", "scores.ans"),
       kFullData,
       {kFullNotes[0], kFullNotes[1],
        "brellnx: cannot create 'nowhere/scores.txt': " +
            target().reason(SystemFailure::kNoSuchDirectory) +
            " (there is no directory 'nowhere')"},
       true},
      {"the ANSI screen a directory",
       configWith("scores.txt", "."),
       kFullData,
       {kFullNotes[0], kFullNotes[1],
        "brellnx: cannot open '.' for writing: " + target().reason(SystemFailure::kIsADirectory)},
       true},
      {"the ANSI screen's name 256 bytes long",
       configWith("scores.txt", longName),
       kFullData,
       {kFullNotes[0], kFullNotes[1],
        "brellnx: cannot create '" + longName +
            "': " + target().reason(SystemFailure::kNameTooLong)},
       true},
      {"the ANSI screen past a file",
       configWith("scores.txt", "file.txt/scores.ans"),
       kFullData,
       {kFullNotes[0], kFullNotes[1],
        "brellnx: cannot create 'file.txt/scores.ans': " +
            target().reason(SystemFailure::kNotADirectory) + " ('file.txt' is a file)"},
       true,
       [](const ScopedTempDir& dir) { writeFile(dir / "file.txt", ""); }},
      {"fifty lines, then a bad path",
       configWith("scores.txt", ""),
       kFullData + "line 49\r\n50\r\n",
       {"brellnx: warning: brellnx.dat: the file holds more than twelve games; the lines after "
        "line 48 are not shown",
        kFullNotes[0], kFullNotes[1],
        "brellnx: brellnx.cfg: item 4, the ANSI screen's path, is empty; give the path of the "
        "file to write it to"},
       true},
      {"a sixth item, then an empty brellnx.dat",
       configWith("scores.txt", "scores.ans") + "a sixth\r\n",
       "",
       {sixthItem, "brellnx: brellnx.dat: the file is empty"},
       false},
      {"a sixth item, then no brellnx.dat",
       configWith("scores.txt", "scores.ans") + "a sixth\r\n",
       std::nullopt,
       {sixthItem, "brellnx: cannot open 'brellnx.dat' in {dir}: " +
                       target().reason(SystemFailure::kNoSuchFile)},
       false},
  };
  for (const FailingCheck& c : cases) {
    ScopedTempDir dir;
    expectCheckAndRunFail(c, dir);
  }
}

// A MONO screen from an earlier run that the user may not write (mode 444) is refused, by name
// and with the system's reason, as the run refuses it; root runs brellnx as nobody for this.
TEST(Check, RefusesAScreenThatTheUserMayNotWrite) {
  BRELLNX_SKIP_UNLESS(Feature::kRefusingModes);
  ScopedTempDir dir;
  chmod(dir.path().c_str(), 0777);
  ProgramOptions options;
  options.asOrdinaryUser = target().lacks(Feature::kOrdinaryUser).empty();
  expectCheckAndRunFail({"the MONO screen read-only",
                         configWith("scores.txt", "scores.ans"),
                         kFullData,
                         {kFullNotes[0], kFullNotes[1],
                          "brellnx: cannot open 'scores.txt' for writing: " +
                              target().reason(SystemFailure::kAccessDenied)},
                         true,
                         [](const ScopedTempDir& board) {
                           writeFile(board / "scores.txt", "an older screen\r\n");
                           chmod((board / "scores.txt").c_str(), 0444);
                         }},
                        dir, options);
  EXPECT_EQ(readFile(dir / "scores.txt"), "an older screen\r\n");
}

// Both screen paths naming one file are warned of by --check before either file exists, as
// by the run once the MONO screen is there. Paths of a device name no such file.
TEST(Check, WarnsOfBothScreensInOneFileAsARunDoes) {
  struct Case {
    std::string mono, ansi;
    bool warned;
    bool monoThere = false;  // from an earlier run
  };
  std::vector<Case> cases = {
      {"scores.txt", "./scores.txt", true},
      {"scores.txt", "sub/../scores.txt", true},
      {"sub//scores.txt", "sub/./scores.txt", true},
      {"scores.txt", "SCORES.TXT", target().lacks(Feature::kCaseInsensitiveNames).empty()},
      {"scores.txt", "scores.ans", false},
      {"scores.txt", "sub/../scores.txt", true, true},
      {"scores.txt", "sub/scores.txt", false, true},
  };
  for (const std::string& mono : target().nullDevicePaths()) {
    for (const std::string& ansi : target().nullDevicePaths()) cases.push_back({mono, ansi, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mono + " and " + c.ansi + (c.monoThere ? ", the MONO screen there" : ""));
    ScopedTempDir dir;
    fs::create_directory(dir / "sub");
    if (c.monoThere) writeFile(dir / c.mono, "an older screen\r\n");
    writeFile(dir / "brellnx.cfg",
              "Board\r\nspare\r\n\"" + c.mono + "\"\r\n\"" + c.ansi + "\"\r\nWeek 14\r\n");
    writeFile(dir / "brellnx.dat", "Lions\r\n21\r\nBears\r\n14\r\n");
    const std::string expected =
        c.warned ? warning("brellnx.cfg: items 3 and 4 name the same file, '" + c.ansi +
                           "', which then holds only the ANSI screen, so callers of the plain "
                           "screen get escape codes; give each screen a path of its own")
                 : "";
    const auto before = listDirectory(dir.path());
    const ProgramResult checked = check(dir);
    EXPECT_EQ(checked.exitStatus, 0);
    EXPECT_EQ(checked.err, expected) << "--check";
    EXPECT_EQ(listDirectory(dir.path()), before) << "--check changed the directory";
    const ProgramResult run = runProgram(dir.path());
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, expected) << "the run";
  }
}

// What the screens cut is noted after the warnings, by --check alone; texts that fit are not.
TEST(Check, NotesTheTextsThatTheScreensCut) {
  const std::string sixteen = "San Francisco 49";
  const auto config = [](const std::string& scoresFrom) {
    return "Board\r\nspare\r\nscores.txt\r\nscores.ans\r\n\"" + scoresFrom + "\"\r\n";
  };
  const auto note = [](const std::string& text) {
    return "brellnx: note: " + text + target().lineEnd();
  };
  const std::string from56(56, 'f');
  struct Case {
    const char* label;
    std::string config;
    std::string data;
    std::string err;
  } cases[] = {
      {"texts that fit", config(from56 + "   "), sixteen + "\r\n21\r\n" + sixteen + "    \r\n3\r\n",
       ""},
      {"a team of 18 characters", config("Sunday"), "Buffalo\r\n27\r\nKansas City Chiefs\r\n24\r\n",
       note("brellnx.dat: line 3, 'Kansas City Chiefs', shows as its first 16 characters, 'Kansas "
            "City Chie'")},
      // A score line is no team's name, however long: its own warning tells of it
      {"a score line of 17 characters", config("Sunday"),
       "Buffalo\r\n27 after overtime\r\nKansas City\r\n24\r\n",
       warning("brellnx.dat: line 2 holds a score with a note, '27 after overtime', which does not "
               "fit in three characters and shows as '27 '; keep each score to three characters "
               "at most")},
      {"a Scores from text of 57, then a team of 17", config(from56 + "g"),
       "\tSan Francisco 49\r\n7\r\n",
       warning("brellnx.dat: line 1 holds a TAB, which breaks the columns on every caller's "
               "screen; use spaces") +
           note("brellnx.cfg: item 5, the Scores from text, '" + from56.substr(0, 24) +
                "...', shows as its first 56 characters, '" + from56 + "'") +
           note("brellnx.dat: line 1, '^ISan Francisco 49', shows as its first 16 characters, "
                "'^ISan Francisco 4'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", c.config);
    writeFile(dir / "brellnx.dat", c.data);
    const ProgramResult result = check(dir);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(runProgram(dir.path()).err.find("note:"), std::string::npos) << "a run notes nothing";
  }
}

// What --check shows of the data, in the preview, the notes and the warnings alike, is in the
// terminal's character set and acts on nothing: code page 437 converted and control bytes as
// their glyphs in a UTF-8 locale; elsewhere caret escapes, and "M-" escapes for bytes 128 to
// 159, which an 8-bit terminal takes for control codes (0x9B is CSI).
TEST(Check, ShowsTheDataInTheTerminalsCharacterSetAndSafe) {
  const std::string team =
      "Montr\x82"
      "al Canadiens\x1B]0;PWNED\x07";
  const struct {
    const char* locale;
    bool needsLocale;  // a UTF-8 locale only counts where the locale names the character set
    std::string excerpt;
    std::string cut;
  } cases[] = {
      {"C", false, "MontrM-^Bal Canadiens^[]0;PW...", "MontrM-^Bal Canadie"},
      {"C.UTF-8", true, "Montr\u00E9al Canadiens\u2190]0;PW...", "Montr\u00E9al Canadie"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    if (c.needsLocale && !target().lacks(Feature::kLocaleCharacterSet).empty()) continue;
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", configWith("scores.txt", "scores.ans"));
    writeFile(dir / "brellnx.dat", team + "\r\n7\r\n");
    const ProgramResult result = check(dir, c.locale);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, kFullNotes[0] + target().lineEnd() +
                              "brellnx: note: brellnx.dat: line 1, '" + c.excerpt +
                              "', shows as its first 16 characters, '" + c.cut + "'" +
                              target().lineEnd());
    EXPECT_NE(result.out.find(" " + c.cut + "  7  "), std::string::npos)
        << "the preview shows the team as the note does: " << result.out;
    EXPECT_EQ(result.out.find('\x1B'), std::string::npos) << "no escape reaches the terminal";
  }
}

// The locale names the character set that --check shows the screen in: UTF-8, with code page
// 437's double line as U+2550, or the screen's own bytes. A locale that the C library cannot
// load counts by its name, as every locale does for a static brellnx on a system whose C
// library is another or none; xx_XX is a locale that no system has.
TEST(Check, ShowsTheScreenInTheCharacterSetThatTheLocaleNames) {
  BRELLNX_SKIP_UNLESS(Feature::kLocaleCharacterSet);
  const std::string mono = readFile(goldenFixture("full") / "scores.txt");
  std::string utf8;
  for (const char c : mono) utf8 += c == '\xCD' ? std::string("\u2550") : std::string(1, c);
  ASSERT_NE(utf8, mono);
  const struct {
    const char* locale;
    bool utf8;
  } cases[] = {
      {"C.UTF-8", true}, {"xx_XX.UTF-8", true},       {"xx_XX.utf8@euro", true}, {"C", false},
      {"POSIX", false},  {"xx_XX.ISO-8859-1", false}, {"xx_XX", false},
  };
  ScopedTempDir dir;
  copyFixture("full", dir);
  for (const auto& c : cases) {
    const ProgramResult result = check(dir, c.locale);
    EXPECT_EQ(result.exitStatus, 0) << c.locale;
    EXPECT_EQ(result.out, (c.utf8 ? utf8 : mono) + kWouldWrite + target().lineEnd()) << c.locale;
  }
}

// On a terminal whose locale is UTF-8 (tmux's here), or Windows' console, code page 437's
// double line shows as such. Where colours are refused (NO_COLOR), --check shows the MONO
// screen, and neither clears nor colours. The sample files, which --check has nothing to note
// of, keep standard error out of the pane.
TEST(Check, OnAUtf8TerminalTheRulesShowAsDoubleLines) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir;
  for (const char* file : {"brellnx.cfg", "brellnx.dat"})
    fs::copy_file(fs::path(BRELLNX_SOURCE_DIR) / "examples" / file, dir / file);
  TmuxPane pane(80, 30, dir.path(),
                brellnxInAPane({.arguments = " --check", .setup = "export NO_COLOR=1"}));
  ASSERT_TRUE(waitUntilTheRunHasEnded(pane));
  const Screenshot shot = pane.capture();
  EXPECT_EQ(readFile(dir / "status"), target().paneStatus(Ending::kComplete));
  std::string rule;
  for (int i = 0; i < 74; ++i) rule += "\u2550";
  EXPECT_EQ(shot.text(1), "earlier text") << "--check does not clear the terminal";
  EXPECT_EQ(shot.text(2), " Gridiron Exchange BBS  Presents the...");
  EXPECT_EQ(shot.text(3), rule);
  EXPECT_EQ(shot.text(19), rule);
  EXPECT_EQ(shot.text(22), "@MORE@");
  EXPECT_EQ(shot.text(23), kWouldWrite.substr(0, 80)) << "the pane wraps the rest";
  EXPECT_EQ(shot.at(3, 1).fg, -1) << "no colour is set";
  EXPECT_TRUE(shot.cursorVisible);
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

// On a terminal that shows colours, --check shows the ANSI screen as a caller's terminal draws
// it: one column in, the board's name in bright red from column 4, the rules in bright blue,
// the teams in bright yellow, all 25 rows. A team's name that holds escape sequences acts on
// the preview as on a caller's terminal (tests/preview_test.cpp compares every cell), and on
// nothing of the sysop's: the terminal is not cleared, its cursor not moved.
TEST(Check, InAColourTerminalShowsTheAnsiScreenAsACallerSeesIt) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  BRELLNX_SKIP_UNLESS(Feature::kColourPreview);
  ScopedTempDir dir;
  fs::copy_file(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.cfg", dir / "brellnx.cfg");
  std::string data = readFile(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.dat");
  data.replace(0, data.find('\r'), "Evil\x1B]2;X\x07\x1B[31m!");  // a retitle, then red
  writeFile(dir / "brellnx.dat", data);
  TmuxPane pane(80, 30, dir.path(), brellnxInAPane({.arguments = " --check"}));
  ASSERT_TRUE(waitUntilTheRunHasEnded(pane));
  const Screenshot shot = pane.capture();
  EXPECT_EQ(readFile(dir / "status"), target().paneStatus(Ending::kComplete));
  std::string rule;
  for (int i = 0; i < 74; ++i) rule += "\u2550";
  EXPECT_EQ(shot.text(1), "earlier text") << "the sysop's screen is not cleared";
  EXPECT_EQ(shot.text(2), "   Gridiron Exchange BBS  Presents the...");
  EXPECT_EQ(shot.at(2, 4).fg, 31) << "bright red";
  EXPECT_TRUE(shot.at(2, 4).bold);
  EXPECT_EQ(shot.text(3), " " + rule);
  EXPECT_EQ(shot.at(3, 2).fg, 34) << "bright blue";
  EXPECT_TRUE(shot.text(8).starts_with("  Evil!  27      Green Bay"))
      << shot.text(8) << ": the data's escapes are acted on, not drawn";
  EXPECT_EQ(shot.at(8, 3).fg, 33) << "bright yellow";
  EXPECT_EQ(shot.at(8, 7).fg, 31) << "the team's own red";
  EXPECT_EQ(shot.text(22), " @MORE@");
  EXPECT_EQ(shot.text(26), "") << "row 25, drawn";
  EXPECT_EQ(shot.at(26, 80).bg, 40) << "in black";
  EXPECT_EQ(shot.text(27), kWouldWrite.substr(0, 80));
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

// The line that ends standard error: the failure line, where there is one.
std::string lastLine(const std::string& err) {
  const std::size_t end = err.find_last_not_of("\r\n");
  if (end == std::string::npos) return "";
  const std::size_t start = err.find_last_of('\n', end);
  return err.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

// The warnings that standard error holds, without the notes and the failure.
std::vector<std::string> warningsIn(const std::string& err) {
  std::vector<std::string> found;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("brellnx: warning: ")) found.push_back(line);
  }
  return found;
}

// A place where a run fails, set up in `dir` by `arrange`, which returns why it cannot be made
// here, or "".
struct FailingPlace {
  const char* label;
  std::string monoPath;
  std::function<std::string(const ScopedTempDir&, ProgramOptions&)> arrange = {};
  std::function<void(const ScopedTempDir&)> undo = {};  // before the directory is removed
  std::string ansiPath = "scores.ans";
};

// What the directory holds: each regular file's bytes, and of anything else its name alone.
std::map<std::string, std::string> held(const ScopedTempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : listDirectory(dir.path())) {
    files[name] = fs::is_regular_file(dir / name) ? readFile(dir / name) : "(not a file)";
  }
  return files;
}

// --check in an environment where a run fails: it fails too, with the run's own failure line,
// and changes nothing.
void expectCheckFailsAsTheRunDoes(const FailingPlace& place) {
  SCOPED_TRACE(place.label);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith(place.monoPath, place.ansiPath));
  ProgramOptions options;
  if (place.arrange) {
    if (const std::string why = place.arrange(dir, options); !why.empty()) {
      std::cout << "[ SKIPPED ROW ] " << place.label << ": " << why << "\n";
      return;
    }
  }
  const auto before = held(dir);
  ProgramOptions checking = options;
  checking.arguments = {"--check"};
  const ProgramResult checked = runProgram(dir.path(), checking);
  EXPECT_EQ(held(dir), before) << "--check changed the directory";
  const ProgramResult run = runProgram(dir.path(), options);
  if (place.undo) place.undo(dir);
  EXPECT_EQ(run.exitStatus, 1) << "the run: " << run.err;
  EXPECT_NE(lastLine(run.err), "");
  EXPECT_EQ(checked.exitStatus, 1) << "--check: " << checked.err;
  EXPECT_EQ(lastLine(checked.err), lastLine(run.err));
  EXPECT_EQ(warningsIn(checked.err), warningsIn(run.err)) << "--check warns as the run does";
}

// Where a run fails for its screen path, its console or its standard output, --check fails
// with the same line: it opens each screen as the run would, and writes its own output as the
// run writes the console's.
TEST(Check, FailsWithTheRunsLineWhereTheRunFails) {
  const FailingPlace places[] = {
      {"standard output a full device", "scores.txt",
       [](const ScopedTempDir&, ProgramOptions& options) -> std::string {
         options.output = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
         return options.output < 0 ? "there is no /dev/full here" : "";
       }},
      {"the MONO screen a socket", "board.socket",
       [](const ScopedTempDir& dir, ProgramOptions&) -> std::string {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const std::string path = (dir / "board.socket").string();
         if (path.size() >= sizeof address.sun_path) return "the socket's path is too long";
         path.copy(address.sun_path, path.size());
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         ::close(fd);  // the socket file stays, with nobody listening
         return bound ? "" : "cannot make a Unix socket here";
       }},
      {"the MONO screen an append-only file", "appended.txt",
       [](const ScopedTempDir& dir, ProgramOptions&) -> std::string {
         writeFile(dir / "appended.txt", "an older screen\r\n");
         const std::string command =
             "chattr +a " + shellQuote((dir / "appended.txt").string()) + " >/dev/null 2>&1";
         return system(command.c_str()) == 0
                    ? ""
                    : "chattr +a is refused here (not root, or a file system without it)";
       },
       [](const ScopedTempDir& dir) {
         const std::string command =
             "chattr -a " + shellQuote((dir / "appended.txt").string()) + " >/dev/null 2>&1";
         EXPECT_EQ(system(command.c_str()), 0);
       }},
      {"the MONO screen a new name ending in a slash", "newfile/"},
      {"the MONO screen a new name ending in two slashes", "newfile//"},
      {"the MONO screen in a missing directory, ending in a slash", "nowhere/newfile/"},
      // No file can have the name, so neither is one file with the other.
      {.label = "both screens a name too long for the system",
       .monoPath = std::string(300, 'n'),
       .ansiPath = std::string(300, 'n')},
  };
  for (const FailingPlace& place : places) expectCheckFailsAsTheRunDoes(place);
}

// The FIFO that a run would write the MONO screen into has no reader yet: the run waits for
// one, which may come later, so --check passes, and notes it.
TEST(Check, NotesAFifoThatNothingReadsAndPasses) {
  BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("board.fifo", "scores.ans"));
  ASSERT_EQ(mkfifo((dir / "board.fifo").c_str(), 0666), 0);
  ProgramOptions options;
  options.arguments = {"--check"};
  options.deadlineSeconds = 5;
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "--check waited for a reader";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, kFullNotes[0] + target().lineEnd() + kFullNotes[1] + target().lineEnd() +
                            "brellnx: note: 'board.fifo' is a FIFO; a run writes the screen into "
                            "it, and waits there for a reader if there is none" +
                            target().lineEnd());
}

// In a terminal too small for the banner, --check fails as the run would there, with the same
// line, though it draws nothing.
TEST(Check, InATerminalTooSmallForTheBannerFailsAsTheRunDoes) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  std::string lines[2];
  for (const bool checking : {true, false}) {
    ScopedTempDir dir;
    copyFixture("full", dir);
    TmuxPane pane(40, 25, dir.path(),
                  brellnxInAPane({.arguments = checking ? " --check" : "", .redirect = " 2>err"}));
    ASSERT_TRUE(waitUntilTheRunHasEnded(pane));
    EXPECT_EQ(readFile(dir / "status"), target().paneStatus(Ending::kFailed))
        << (checking ? "--check" : "the run");
    lines[checking] = lastLine(readFile(dir / "err"));
    if (checking) {
      EXPECT_EQ(pane.capture().text(2), "") << "--check draws nothing";
    }
  }
  EXPECT_NE(lines[0].find("the banner needs at least"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], lines[0]);
}

// Standard output redirected and standard input closed, where no /dev/null fills it (a mount
// namespace whose /dev holds the terminal's /dev/tty alone): descriptor 0 is the first free
// one for what --check opens, and on 40 by 10 it still fails as too small.
TEST(Check, WithStandardInputClosedTheTerminalsSizeStillCounts) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  BRELLNX_SKIP_UNLESS(Feature::kClosedStandardStreams);
  BRELLNX_SKIP_UNLESS(Feature::kTerminalModes);
  if (!fs::exists("/usr/bin/unshare") || std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "unshare -m is refused here (not root, or no mount namespaces)";
  }
  ScopedTempDir dir;
  copyFixture("full", dir);
  const std::string command =
      "/usr/bin/unshare -m /bin/sh -c 'mount -t tmpfs none /dev && mknod /dev/tty c 5 0 && exec "
      "\"$@\" <&- >out 2>err' sh " +
      programCommandLine() + " --check; echo $? > status; sleep 60";
  TmuxPane pane(40, 10, dir.path(), command);
  ASSERT_TRUE(waitForLine(dir / "status"));
  EXPECT_EQ(readFile(dir / "status"), "1\n");
  EXPECT_NE(readFile(dir / "err").find("the terminal has 40 columns and 10 rows"),
            std::string::npos)
      << readFile(dir / "err");
}

}  // namespace
}  // namespace brellnx::test
