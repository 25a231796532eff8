// brellnx --check over the real binary on every target: it reads the inputs as a run does and
// shows what a run would write, and writes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

TEST(Check, SaysWhyARunWouldFailAndPrintsEveryWarning) {
  struct Case {
    const char* label;
    std::string config;
    std::string data;
    std::vector<std::string> err;  // its lines
    bool screenShown;
  };
  const std::string fullData = readFile(goldenFixture("full") / "brellnx.dat");
  const Case cases[] = {
      {"four items",
       "b\r\ns\r\nscores.txt\r\nscores.ans\r\n",
       fullData,
       {"brellnx: brellnx.cfg holds 4 items; five are needed: the board's name, a spare item, the "
        "MONO screen's path, the ANSI screen's path and the \"Scores from\" text"},
       false},
      {"the MONO screen in a missing directory",
       configWith("nowhere/scores.txt", "scores.ans"),
       fullData,
       {kFullNotes[0], kFullNotes[1],
        "brellnx: cannot create 'nowhere/scores.txt': " +
            target().reason(SystemFailure::kNoSuchDirectory)},
       true},
      {"the ANSI screen a directory",
       configWith("scores.txt", "."),
       fullData,
       {kFullNotes[0], kFullNotes[1],
        "brellnx: cannot open '.' for writing: " + target().reason(SystemFailure::kIsADirectory)},
       true},
      {"fifty lines, then a bad path",
       configWith("scores.txt", ""),
       fullData + "line 49\r\n50\r\n",
       {"brellnx: warning: brellnx.dat: the file holds more than twelve games; the lines after "
        "line 48 are not shown",
        kFullNotes[0], kFullNotes[1], "brellnx: cannot create a screen file: its path is empty"},
       true},
      {"a sixth item, then an empty brellnx.dat",
       configWith("scores.txt", "scores.ans") + "a sixth\r\n",
       "",
       {"brellnx: warning: brellnx.cfg: it holds a sixth item, 'a sixth', so an unquoted comma "
        "has probably moved the items down one place; put an item that holds a comma in double "
        "quotes",
        "brellnx: brellnx.dat: the file is empty"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", c.config);
    writeFile(dir / "brellnx.dat", c.data);
    const auto before = directoryContents(dir.path());
    const ProgramResult result = check(dir);
    EXPECT_EQ(result.exitStatus, 1);
    std::string err;
    for (const std::string& line : c.err) err += line + target().lineEnd();
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(result.out.find("@MORE@") != std::string::npos, c.screenShown) << result.out;
    EXPECT_EQ(result.out.find("A run would write"), std::string::npos);
    EXPECT_EQ(directoryContents(dir.path()), before) << "the directory changed";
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
      {"a Scores from text of 57, then a team of 17", config(from56 + "g"),
       "\tSan Francisco 49\r\n7\r\n",
       warning("brellnx.dat: line 1 holds a TAB, which breaks the columns on every caller's "
               "screen; use spaces") +
           note("brellnx.cfg: item 5, the Scores from text, '" + from56.substr(0, 24) +
                "...', shows as its first 56 characters, '" + from56 + "'") +
           note("brellnx.dat: line 1, '?San Francisco 49', shows as its first 16 characters, "
                "'?San Francisco 4'")},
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
// double line shows as such. --check neither clears nor colours. The sample files, which
// --check has nothing to note of, keep standard error out of the pane.
TEST(Check, OnAUtf8TerminalTheRulesShowAsDoubleLines) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir;
  for (const char* file : {"brellnx.cfg", "brellnx.dat"})
    fs::copy_file(fs::path(BRELLNX_SOURCE_DIR) / "examples" / file, dir / file);
  TmuxPane pane(80, 30, dir.path(), brellnxInAPane({.arguments = " --check"}));
  ASSERT_TRUE(waitForFile(dir / "status", 20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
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

}  // namespace
}  // namespace brellnx::test
