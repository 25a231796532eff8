// brellnx --check over the real binary: it reads the inputs as a run does and shows what a
// run would write, and writes nothing.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/program.h"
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

const char kWouldWrite[] =
    "A run would write the MONO screen to 'scores.txt' and the ANSI screen to 'scores.ans'.\n";

TEST(Check, ShowsTheMonoScreenAndTheFilesARunWouldWriteAndWritesNothing) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "scores.ans", "the board's live ANSI screen\r\n");
  const auto before = directoryContents(dir.path());
  const ProgramResult result = check(dir);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, readFile(goldenFixture("full") / "scores.txt") + kWouldWrite);
  EXPECT_EQ(directoryContents(dir.path()), before) << "the directory changed";
}

TEST(Check, SaysWhyARunWouldFailAndPrintsEveryWarning) {
  struct Case {
    const char* label;
    std::string config;
    std::string dataTail;  // after the full fixture's data
    std::string err;
    bool screenShown;
  } cases[] = {
      {"four items", "b\r\ns\r\nscores.txt\r\nscores.ans\r\n", "",
       "brellnx: brellnx.cfg: an item is missing (five are needed)\n", false},
      {"the MONO screen in a missing directory", configWith("nowhere/scores.txt", "scores.ans"), "",
       "brellnx: cannot create 'nowhere/scores.txt': No such file or directory\n", true},
      {"the ANSI screen a directory", configWith("scores.txt", "."), "",
       "brellnx: cannot open '.' for writing: Is a directory\n", true},
      {"fifty lines, then a bad path", configWith("scores.txt", ""), "line 49\r\n50\r\n",
       "brellnx: warning: brellnx.dat: the file holds more than twelve games; the lines after "
       "line 48 are not shown\nbrellnx: cannot create a screen file: its path is empty\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", c.config);
    writeFile(dir / "brellnx.dat", readFile(goldenFixture("full") / "brellnx.dat") + c.dataTail);
    const auto before = directoryContents(dir.path());
    const ProgramResult result = check(dir);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.out.find("@MORE@") != std::string::npos, c.screenShown) << result.out;
    EXPECT_EQ(result.out.find("A run would write"), std::string::npos);
    EXPECT_EQ(directoryContents(dir.path()), before) << "the directory changed";
  }
}

TEST(Check, OnAUtf8TerminalTheRulesShowAsDoubleLines) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir;
  copyFixture("full", dir);
  TmuxPane pane(80, 30, dir.path(),
                "LC_ALL=C.UTF-8 " + programCommandLine() + " --check; echo $? > status; sleep 60");
  ASSERT_TRUE(waitForFile(dir / "status"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Screenshot shot = pane.capture();
  EXPECT_EQ(readFile(dir / "status"), "0\n");
  std::string rule;
  for (int i = 0; i < 74; ++i) rule += "\u2550";
  EXPECT_EQ(shot.text(1), " Gridiron Exchange, BBS  Presents the...");
  EXPECT_EQ(shot.text(2), rule);
  EXPECT_EQ(shot.text(18), rule);
  EXPECT_EQ(shot.text(21), "@MORE@");
  EXPECT_EQ(shot.text(22), std::string(kWouldWrite).substr(0, 80)) << "the pane wraps the rest";
  EXPECT_EQ(shot.at(2, 1).fg, -1) << "no colour is set";
  EXPECT_TRUE(shot.cursorVisible);
}

}  // namespace
}  // namespace brellnx::test
