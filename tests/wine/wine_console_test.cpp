// brellnx.exe on the Win32 console, as Wine draws it in a terminal: a tmux pane at a fixed
// size, read back cell by cell with colours. The helper runs the program on the pane's console,
// notes the exit status as Windows gives it, and keeps the console as the program left it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_pane.h"
#include "wine/wine_program.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::this_thread::sleep_for;

// Captures until `done` holds for the screenshot, for at most five seconds.
template <typename Done>
Screenshot captureWhen(TmuxPane& pane, Done done) {
  Screenshot shot = pane.capture();
  for (int tries = 0; tries < 250 && !done(shot); ++tries) {
    sleep_for(milliseconds(20));
    shot = pane.capture();
  }
  return shot;
}

class WineConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }

  ScopedTempDir dir;
  std::unique_ptr<TmuxPane> pane;

  // `redirect` is the shell's redirection of standard output, if any.
  void start(int columns, const std::vector<std::string>& arguments = {},
             const std::string& redirect = "") {
    std::vector<std::string> words = {BRELLNX_WINE_HELPER, "status", "status", BRELLNX_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    pane = std::make_unique<TmuxPane>(
        columns, 25, dir.path(), "echo earlier text; trap : INT; " + wineCommand(words) + redirect);
  }
  Screenshot finished() {
    EXPECT_TRUE(waitForFile(dir / "status", 20)) << "brellnx.exe did not end";
    sleep_for(milliseconds(300));
    return pane->capture();
  }
  std::string status() { return readFile(dir / "status"); }
};

struct Placed {
  int row;
  int column;
  int sgr;  // the foreground colour's SGR code as Wine draws it; 0 when not checked
  std::string text;
};

// Wine draws the PC's colours with the bright SGR codes; light grey on black, the console's
// own colours, it leaves to the terminal's defaults.
constexpr int kDefault = -1;
const std::vector<Placed> kBanner = {
    {2, 26, 97, "Brellonix   (v 1.0)    08-23-93"},
    {4, 22, 97, "By:  Tarnel Soft     (555) 555-0142 BBS"},
    {16, 13, 95, "Keep your callers up to date"},
    {16, 41, 92, " with the latest scores."},
    {18, 13, 97, "Questions or ideas? Call the board above."},
    {19, 58, 96, "Thanks!"},
};
const Placed kMonoMessage = {10, 30, kDefault, "Generating MONO Screen."};
const Placed kAnsiMessage = {11, 30, 94, "Generating ANSI Screen."};

// Every text at its place in its colour on black, and nothing else on the screen.
void expectScreen(const Screenshot& shot, const std::vector<Placed>& texts) {
  std::vector<std::string> rows(25);
  for (const Placed& placed : texts) {
    std::string& row = rows[placed.row - 1];
    row.resize(std::max<std::size_t>(row.size(), placed.column - 1 + placed.text.size()), ' ');
    row.replace(placed.column - 1, placed.text.size(), placed.text);
    for (std::size_t i = 0; placed.sgr != 0 && i < placed.text.size(); ++i) {
      const Cell& cell = shot.at(placed.row, placed.column + static_cast<int>(i));
      EXPECT_EQ(cell.fg, placed.sgr) << placed.text << ", character " << i;
      EXPECT_TRUE(cell.bg == kDefault || cell.bg == 40) << placed.text << ", character " << i;
    }
  }
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(shot.text(row), rows[row - 1]) << "row " << row;
}

TEST_F(WineConsole, ACompleteRunShowsTheBannerAndBothMessages) {
  copyFixture("full", dir);
  start(80);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "0x00000000\n");
  std::vector<Placed> texts = kBanner;
  texts.push_back(kMonoMessage);
  texts.push_back(kAnsiMessage);
  expectScreen(shot, texts);
  EXPECT_EQ(shot.cursorRow, 12);
  EXPECT_EQ(shot.cursorColumn, 1);
  EXPECT_TRUE(shot.cursorVisible);
  EXPECT_EQ(readFile(dir / "scores.ans"), readFile(goldenFixture("full") / "scores.ans"));
}

// With standard output redirected, the texts go there as lines, and the console (CONOUT$) is
// still cleared and has its cursor placed below where the texts would stand.
TEST_F(WineConsole, WithStandardOutputRedirectedTheConsoleIsStillClearedAndPlaced) {
  copyFixture("full", dir);
  start(80, {}, " > out.txt");
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "0x00000000\n");
  expectScreen(shot, {});
  EXPECT_EQ(shot.cursorRow, 12);
  EXPECT_EQ(shot.cursorColumn, 1);
  EXPECT_TRUE(shot.cursorVisible);
  EXPECT_EQ(readFile(dir / "out.txt"),
            "Brellonix   (v 1.0)    08-23-93\r\n"
            "By:  Tarnel Soft     (555) 555-0142 BBS\r\n"
            "Keep your callers up to date\r\n"
            " with the latest scores.\r\n"
            "Questions or ideas? Call the board above.\r\n"
            "Thanks!\r\n"
            "Generating MONO Screen.\r\n"
            "Generating ANSI Screen.\r\n");
}

TEST_F(WineConsole, AFailedRunShowsTheBannerAndItsReasonBelowIt) {
  start(80);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "0x00000001\n");
  std::vector<Placed> texts = kBanner;
  texts.push_back(
      {20, 1, 0, "brellnx: cannot open 'brellnx.cfg': " + windowsReason("no-such-file")});
  expectScreen(shot, texts);
  EXPECT_EQ(shot.at(20, 1).fg, kDefault) << "the error line is in the console's own colours";
  EXPECT_TRUE(shot.cursorVisible);
  EXPECT_EQ(shot.cursorRow, 21) << "after the error line on row 20";
  EXPECT_EQ(shot.cursorColumn, 1);
}

TEST_F(WineConsole, OnFortyColumnsTheBannerStopsAtItsFourthText) {
  copyFixture("full", dir);
  start(40);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "0x00000001\n");
  EXPECT_EQ(shot.text(3), "Brellonix   (v 1.0)    08-23-93");
  EXPECT_EQ(shot.text(5), "By:  Tarnel Soft     (555) 555-0142 BBS");
  EXPECT_EQ(shot.text(16), "            Keep your callers up to date");
  EXPECT_EQ(shot.at(16, 13).fg, 95);
  const std::string error =
      "brellnx: cannot place the cursor at row 16, column 41: the screen has 25 rows of 40 "
      "columns";
  for (int row = 17; row <= 19; ++row) {
    std::string part = error.substr((row - 17) * 40, 40);
    EXPECT_EQ(shot.text(row), part.erase(part.find_last_not_of(' ') + 1)) << "row " << row;
  }
  for (const int row : {1, 2, 4, 6, 10, 11, 15, 20}) EXPECT_EQ(shot.text(row), "") << row;
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

// --check draws nothing; the console shows the screen's code page 437 in the terminal's UTF-8.
TEST_F(WineConsole, CheckShowsTheRulesAsDoubleLines) {
  copyFixture("full", dir);
  start(80, {"--check"});
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "0x00000000\n");
  std::string rule;
  for (int i = 0; i < 74; ++i) rule += "\u2550";
  EXPECT_EQ(shot.text(1), "earlier text") << "--check does not clear the console";
  EXPECT_EQ(shot.text(2), " Gridiron Exchange, BBS  Presents the...");
  EXPECT_EQ(shot.text(3), rule);
  EXPECT_EQ(shot.text(19), rule);
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

TEST_F(WineConsole, ABreakShowsItselfWaitsForAKeyAndEndsAsCtrlCEndsAProgram) {
  fs::copy_file(goldenFixture("full") / "brellnx.dat", dir / "brellnx.dat");
  ASSERT_EQ(mkfifo((dir / "brellnx.cfg").c_str(), 0600), 0);
  start(80);

  const int fifo = open((dir / "brellnx.cfg").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string first = "Board\r\n";
  const std::string rest = "spare\r\nscores.txt\r\nscores.ans\r\nSaturday\r\n";
  ASSERT_EQ(write(fifo, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  const Screenshot running = captureWhen(
      *pane, [](const Screenshot& s) { return s.rows.size() >= 19 && s.text(19) != ""; });
  EXPECT_FALSE(running.cursorVisible) << "the cursor is hidden while the run lasts";
  sleep_for(milliseconds(300));
  pane->sendKeys("C-c");
  sleep_for(milliseconds(300));
  ASSERT_EQ(write(fifo, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(fifo);

  const Screenshot waiting = captureWhen(
      *pane, [](const Screenshot& s) { return s.rows.size() > 21 && s.text(21) != ""; });
  EXPECT_EQ(waiting.text(20), "*Break*") << "at the cursor, below the banner";
  EXPECT_EQ(waiting.text(21), "Hit any key to return to system");
  EXPECT_FALSE(waiting.cursorVisible);
  sleep_for(milliseconds(200));
  EXPECT_FALSE(fs::exists(dir / "status")) << "brellnx.exe did not wait for a key";

  pane->sendKeys("x");
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "0xC000013A\n") << "STATUS_CONTROL_C_EXIT";
  EXPECT_EQ(shot.text(22), "") << "the key was not shown";
  EXPECT_TRUE(shot.cursorVisible);
  EXPECT_EQ(shot.cursorRow, 22);
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
  EXPECT_FALSE(fs::exists(dir / "scores.ans"));
}

}  // namespace
}  // namespace brellnx::test
