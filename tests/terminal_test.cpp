// What an operator or a caller sees in a real terminal emulator: tmux at a fixed size, read
// back cell by cell with colours. brellnx runs on the pane's terminal, or, for Windows, on the
// console that Wine draws there.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/program.h"
#include "support/screen_texts.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// The lines of a screen file, with code page 437's double line as UTF-8.
std::vector<std::string> screenLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    std::string line;
    for (const char c : bytes.substr(at, end - at))
      line += c == '\xCD' ? "\u2550" : std::string(1, c);
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

// What a shell command prints.
std::string shellOutput(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    while (const size_t n = fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
    pclose(pipe);
  }
  return text;
}

// What a run on a terminal of `columns` by `rows` that is too small for the banner says.
std::string tooSmall(int columns, int rows) {
  return "brellnx: the terminal has " + std::to_string(columns) + " columns and " +
         std::to_string(rows) +
         " rows; the banner needs at least 58 columns and 19 rows (64 by 20 to be drawn as "
         "designed); run it in a larger window, or with no terminal, as cron and systemd do";
}

std::string trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void expectColour(const Screenshot& shot, int row, int column, int fg, bool bold,
                  const char* what) {
  const Cell& cell = shot.at(row, column);
  EXPECT_EQ(cell.fg, fg) << what << " at row " << row << ", column " << column;
  EXPECT_EQ(cell.bold, bold) << what << " at row " << row << ", column " << column;
}

TEST(Terminal, TheAnsiScreenShowsTheMonoTextOneColumnFurtherRightInColour) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir;
  fs::copy_file(goldenFixture("full") / "scores.ans", dir / "scores.ans");
  TmuxPane pane(80, 25, dir.path(), "iconv -f CP437 -t UTF-8 scores.ans; sleep 60");
  const Screenshot shot = captureWhen(
      pane, [](const Screenshot& s) { return s.rows.size() >= 21 && s.text(21) != ""; });
  ASSERT_EQ(shot.rows.size(), 25u);

  const auto mono = screenLines(readFile(goldenFixture("full") / "scores.txt"));
  ASSERT_EQ(mono.size(), 21u);
  EXPECT_EQ(shot.text(1), "  " + mono[0]) << "line 1 stands two columns further right";
  for (int row = 2; row <= 17; ++row) {
    EXPECT_EQ(shot.text(row), trimmed(" " + mono[row - 1])) << "row " << row;
  }
  EXPECT_EQ(shot.text(18), " " + mono[17]) << "the closing rule";
  EXPECT_EQ(shot.text(19), " " + mono[18]) << "the credit line";
  EXPECT_EQ(shot.text(20), "");
  EXPECT_EQ(shot.text(21), " @MORE@");

  constexpr int kRed = 31, kGreen = 32, kYellow = 33, kBlue = 34, kMagenta = 35, kCyan = 36,
                kWhite = 37;
  expectColour(shot, 1, 4, kRed, true, "the board's name");
  expectColour(shot, 1, 28, kGreen, true, "Presents the...");
  for (const int row : {2, 4, 18}) expectColour(shot, row, 2, kBlue, true, "a rule");
  expectColour(shot, 3, 32, kWhite, true, "the title");
  expectColour(shot, 5, 4, kMagenta, true, "the label");
  expectColour(shot, 5, 18, kCyan, false, "the Scores from text");
  expectColour(shot, 7, 3, kYellow, true, "a team name");
  expectColour(shot, 7, 21, kWhite, true, "a score");
  expectColour(shot, 17, 55, kYellow, true, "game 12's second team");
  expectColour(shot, 17, 73, kWhite, true, "game 12's second score");
  expectColour(shot, 19, 4, kWhite, false, "the credit line");
  expectColour(shot, 21, 2, kWhite, true, "@MORE@");
}

// brellnx run by a shell in a pane (brellnxInAPane), on every target.
class TerminalConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  }

  ScopedTempDir dir;
  std::unique_ptr<TmuxPane> pane;

  void start(int columns, const PaneRun& run = {}) {
    pane = std::make_unique<TmuxPane>(columns, 25, dir.path(), brellnxInAPane(run));
  }
  // The data file is there, and brellnx.cfg a FIFO that nobody writes yet: the run shows the
  // banner and waits to open it.
  void prepareWaitingRun() {
    fs::copy_file(goldenFixture("full") / "brellnx.dat", dir / "brellnx.dat");
    ASSERT_EQ(mkfifo((dir / "brellnx.cfg").c_str(), 0600), 0);
  }
  // The process id of what the pane started, or 0 when it did not start.
  pid_t startedPid() {
    if (!waitForFile(dir / "pid")) return 0;
    for (int tries = 0; tries < 250; ++tries) {
      const std::string pid = readFile(dir / "pid");
      if (pid.ends_with("\n")) return std::stoi(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
    }
    return 0;
  }
  // The process id of brellnx once it waits to open brellnx.cfg, or 0.
  pid_t waitingPid() {
    const pid_t pid = startedPid();
    if (pid > 0) waitUntilBlockedIn(pid, SYS_openat);
    return pid;
  }
  int breakWhileReading(const PaneRun& run = {});
  // Runs breakWhileReading with the pane's terminal set up by `modes` (stty's words) and then
  // its modes locked; returns the terminal, which the caller unlocks and closes, and the FIFO.
  std::pair<int, int> breakWithLockedModes(const std::string& modes);
  void expectABreakToEndAFullOutput(int breaks, double seconds);
  Screenshot finished() {
    EXPECT_TRUE(waitUntilTheRunHasEnded(*pane)) << "brellnx did not end";
    return pane->capture();
  }
  std::string status() { return readFile(dir / "status"); }
  // Where the shell gets the terminal back, whether brellnx left its settings as it found them.
  void expectTheTerminalsSettingsRestored() {
    if (target().lacks(Feature::kShellAfterTheRun).empty()) {
      EXPECT_TRUE(fs::exists(dir / "same-tty")) << "the terminal's settings were not restored";
    }
  }
  void expectQuietEndBy(int signal, const std::string& expectedStatus);
  // The run still waits a while after asking for a key, and one key ends it as a break, with
  // the terminal's settings given back.
  void expectOneKeyToEndTheWait() {
    // Time in which a run that did not wait for the key would have ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(dir / "status")) << "brellnx did not wait for a key";
    pane->sendKeys("x");
    finished();
    EXPECT_EQ(status(), target().paneStatus(Ending::kBreak));
    expectTheTerminalsSettingsRestored();
  }
};

constexpr int kUnchecked = -2;  // a text whose colours are not checked

// A text's cells in its colour on black.
void expectColours(const Screenshot& shot, const PlacedText& placed) {
  for (std::size_t i = 0; placed.colour != kUnchecked && i < placed.text.size(); ++i) {
    const Cell& cell = shot.at(placed.row, placed.column + static_cast<int>(i));
    EXPECT_EQ(cell.fg, target().shownColour(placed.colour)) << placed.text << ", character " << i;
    EXPECT_TRUE(target().showsBlack(cell.bg))
        << placed.text << ", character " << i << ": " << cell.bg;
  }
}

// Every text at its place in its colour on black, and nothing else on the screen.
void expectScreen(const Screenshot& shot, const std::vector<PlacedText>& texts) {
  std::vector<std::string> rows(25);
  for (const PlacedText& placed : texts) {
    std::string& row = rows[placed.row - 1];
    row.resize(std::max<std::size_t>(row.size(), placed.column - 1 + placed.text.size()), ' ');
    row.replace(placed.column - 1, placed.text.size(), placed.text);
    expectColours(shot, placed);
  }
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(shot.text(row), rows[row - 1]) << "row " << row;
}

TEST_F(TerminalConsole, ACompleteRunShowsTheBannerAndBothMessages) {
  copyFixture("full", dir);
  start(80);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kComplete));
  expectScreen(shot, completeRunTexts());
  EXPECT_EQ(shot.cursorRow, 12);
  EXPECT_EQ(shot.cursorColumn, 1);
  EXPECT_TRUE(shot.cursorVisible);
  expectTheTerminalsSettingsRestored();
  EXPECT_EQ(readFile(dir / "scores.ans"), readFile(goldenFixture("full") / "scores.ans"));
}

// With standard output redirected, the texts go there as lines, and the terminal (/dev/tty, or
// Windows' CONOUT$) is still cleared, with its cursor placed below where the texts would stand.
TEST_F(TerminalConsole, WithStandardOutputRedirectedTheTextsGoThereAsLines) {
  copyFixture("full", dir);
  start(80, {.redirect = " > out.txt"});
  const Screenshot shot = finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kComplete));
  EXPECT_EQ(readFile(dir / "out.txt"), asLines(completeRunTexts()));
  EXPECT_TRUE(shot.cursorVisible);
  expectScreen(shot, {});
  EXPECT_EQ(shot.cursorRow, 12);
  EXPECT_EQ(shot.cursorColumn, 1);
}

TEST_F(TerminalConsole, AFailedRunShowsTheBannerAndItsReasonBelowIt) {
  start(80);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kFailed));
  std::vector<PlacedText> texts = kBannerTexts;
  // From row 20 on, as the terminal wraps it at the 80th column.
  const std::string error = "brellnx: cannot open 'brellnx.cfg' in '" +
                            target().nativePath(fs::canonical(dir.path()).string()) +
                            "': " + target().reason(SystemFailure::kNoSuchFile);
  int row = 20;
  for (std::size_t at = 0; at < error.size(); at += 80) {
    texts.push_back({row++, 1, kUnchecked, trimmed(error.substr(at, 80))});
  }
  expectScreen(shot, texts);
  EXPECT_EQ(shot.at(20, 1).fg, -1) << "the error line is in the terminal's own colours";
  EXPECT_TRUE(shot.cursorVisible);
  EXPECT_EQ(shot.cursorRow, row) << "after the error line from row 20 on";
  EXPECT_EQ(shot.cursorColumn, 1);
}

TEST_F(TerminalConsole, OnFortyColumnsTheBannerStopsAtItsFourthText) {
  copyFixture("full", dir);
  start(40);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kFailed));
  EXPECT_EQ(shot.text(3), kBannerTexts[0].text);
  EXPECT_EQ(shot.text(5), kBannerTexts[1].text);
  EXPECT_EQ(shot.text(16), std::string(12, ' ') + kBannerTexts[2].text);
  EXPECT_EQ(shot.at(16, 13).fg, target().shownColour(kBannerTexts[2].colour));
  // From row 17 on, as the terminal wraps it at the 40th column.
  const std::string error = tooSmall(40, 25);
  int row = 17;
  for (std::size_t at = 0; at < error.size(); at += 40, ++row) {
    EXPECT_EQ(shot.text(row), trimmed(error.substr(at, 40))) << "row " << row;
  }
  for (const int empty : {1, 2, 4, 6, 10, 11, 15, row}) EXPECT_EQ(shot.text(empty), "") << empty;
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

// On 55 columns the banner's first text, 31 long at column 26, is one column too long for the
// rest of its row: it stands at column 1 of the next row, and so does the maker's line.
TEST_F(TerminalConsole, OnFiftyFiveColumnsTheFirstTextMovesToColumnOneOfTheNextRow) {
  copyFixture("full", dir);
  start(55);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kFailed));
  EXPECT_EQ(shot.text(3), kBannerTexts[0].text);
  EXPECT_EQ(shot.at(3, 1).fg, target().shownColour(kBannerTexts[0].colour));
  EXPECT_EQ(shot.text(5), kBannerTexts[1].text);
  for (const int empty : {1, 2, 4, 6}) EXPECT_EQ(shot.text(empty), "") << empty;
}

// Just below the least size that the message gives, the run fails with it; at that size it
// completes.
TEST_F(TerminalConsole, TheBannerNeedsTheSizeItsMessageGives) {
  copyFixture("full", dir);
  const struct {
    int columns, rows;
    Ending ending;
  } cases[] = {{57, 19, Ending::kFailed}, {58, 18, Ending::kFailed}, {58, 19, Ending::kComplete}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " by " + std::to_string(c.rows));
    fs::remove(dir / "status");
    pane = std::make_unique<TmuxPane>(c.columns, c.rows, dir.path(), brellnxInAPane());
    const Screenshot shot = finished();
    EXPECT_EQ(status(), target().paneStatus(c.ending));
    // What the pane shows, wrapped or scrolled as it may be, with the spaces taken out.
    std::string shown;
    for (int r = 1; r <= c.rows; ++r) shown += shot.text(r);
    std::erase(shown, ' ');
    std::string error = tooSmall(c.columns, c.rows);
    std::erase(error, ' ');
    EXPECT_EQ(shown.find(error) != std::string::npos, c.ending == Ending::kFailed) << shown;
    pane.reset();
  }
}

// The first item comes, then nothing: the read of the second waits when the operator's
// break comes, and brellnx then shows it and waits for a key. Where a break is seen only once
// the read has ended, the rest of the file comes after the break. Returns the FIFO's
// descriptor.
int TerminalConsole::breakWhileReading(const PaneRun& run) {
  prepareWaitingRun();
  start(80, run);
  const int fifo = openFifoForWriting(dir / "brellnx.cfg", 20);
  EXPECT_GE(fifo, 0) << "brellnx never opened brellnx.cfg";
  const std::string first = "Board\r\n";
  EXPECT_EQ(write(fifo, first.data(), first.size()), static_cast<ssize_t>(first.size()));
  waitUntilBlockedIn(startedPid(), SYS_read);
  const Screenshot running = captureWhen(
      *pane, [](const Screenshot& s) { return s.rows.size() >= 19 && s.text(19) != ""; });
  EXPECT_FALSE(running.cursorVisible) << "the cursor is hidden while the run lasts";
  pane->sendKeys("C-c");
  if (target().lacks(Feature::kBreakEndsAWaitingRead).empty()) {
    // The break ends the read, and shows, before the rest comes.
    captureWhen(*pane, [](const Screenshot& s) { return s.rows.size() > 20 && s.text(20) != ""; });
  } else {
    // Nothing shows that the break has come: the rest comes a moment later, well within the
    // two seconds after which the break ends the run without showing itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Into a FIFO that the break may have closed already.
  signal(SIGPIPE, SIG_IGN);
  const std::string rest = "spare\r\nscores.txt\r\nscores.ans\r\nSaturday\r\n";
  if (write(fifo, rest.data(), rest.size()) < 0) {
    EXPECT_EQ(errno, EPIPE);
  }

  const Screenshot waiting = captureWhen(
      *pane, [](const Screenshot& s) { return s.rows.size() > 21 && s.text(21) != ""; });
  EXPECT_EQ(waiting.text(20), kBreakText) << "at the cursor, below the banner";
  EXPECT_EQ(waiting.text(21), kHitAnyKeyText);
  // Time in which a run that did not wait for the key would have ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(fs::exists(dir / "status")) << "brellnx did not wait for a key: " << status();
  if (target().lacks(Feature::kStopSignals).empty()) {
    EXPECT_EQ(openRunFiles(startedPid()), std::vector<std::string>{})
        << "the wait for a key holds them open";
  }
  return fifo;
}

TEST_F(TerminalConsole, ABreakShowsItselfWaitsForAKeyAndEndsAsABreakEndsAProgram) {
  const int fifo = breakWhileReading();
  pane->sendKeys("x");
  const Screenshot shot = finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kBreak));
  expectTheTerminalsSettingsRestored();
  EXPECT_EQ(shot.text(22), "") << "the key was not shown";
  EXPECT_TRUE(shot.cursorVisible);
  EXPECT_EQ(shot.cursorRow, 22) << "on the row below the request for a key";
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
  EXPECT_FALSE(fs::exists(dir / "scores.ans"));
  close(fifo);
}

// A break while the MONO screen's write waits, its path a FIFO that is full, then the wait for
// the key: by then the screen is closed, and no input file is open either.
TEST_F(TerminalConsole, ABreakWhileAScreenWriteWaitsLeavesNoFileOpenDuringTheWaitForAKey) {
  BRELLNX_SKIP_UNLESS(Feature::kBreakEndsABlockedWrite);
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);  // the pane's process is brellnx itself
  copyFixture("full", dir);
  ASSERT_EQ(mkfifo((dir / "scores.txt").c_str(), 0600), 0);
  const int fifo = open((dir / "scores.txt").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  fillPipe(fifo);
  start(80);
  const pid_t pid = startedPid();
  ASSERT_GT(pid, 0) << "brellnx did not start";
  waitUntilBlockedOn(pid, fifo);
  pane->sendKeys("C-c");
  const Screenshot waiting = captureWhen(
      *pane, [](const Screenshot& s) { return s.rows.size() > 12 && s.text(12) != ""; });
  EXPECT_EQ(waiting.text(11), kBreakText) << "below the MONO message";
  EXPECT_EQ(waiting.text(12), kHitAnyKeyText);
  EXPECT_EQ(openRunFiles(pid), std::vector<std::string>{}) << "the wait for a key holds them open";
  pane->sendKeys("x");
  finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kBreak));
  EXPECT_FALSE(fs::exists(dir / "scores.ans"));
  close(fifo);
}

// A key that sends several bytes (an arrow key's escape sequence, a UTF-8 character) ends the
// wait, and the rest of its bytes never reach the shell.
TEST_F(TerminalConsole, AKeyOfSeveralBytesLeavesNothingForTheShell) {
  BRELLNX_SKIP_UNLESS(Feature::kShellAfterTheRun);
  const int fifo = breakWhileReading();
  pane->sendKeys("Up");
  finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kBreak));
  EXPECT_EQ(readFile(dir / "left"), "") << "left in the terminal's input";
  close(fifo);
}

// A terminal left by another program with `stty min 0`, where a read returns at once: the wait
// is still for one key.
TEST_F(TerminalConsole, TheWaitIsForOneKeyWhateverTheTerminalWasLeftWith) {
  const int fifo = breakWhileReading({.setup = "stty min 0 time 0"});
  expectOneKeyToEndTheWait();
  close(fifo);
}

// The terminal goes away (its window closed) while brellnx waits for a key: the read fails
// before SIGHUP comes, and that is the hang-up it ends by.
TEST_F(TerminalConsole, ClosingTheTerminalDuringTheWaitForAKeyEndsItBySighup) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  const int fifo = breakWhileReading();
  pane->close();
  EXPECT_TRUE(waitForLine(dir / "status", 20)) << "brellnx did not end";
  EXPECT_EQ(status(), "129\n");
  close(fifo);
}

// The modes of `terminal` as stty shows them, once its line mode and echo are off, or after
// five seconds.
std::string modesOnceRaw(const std::string& terminal) {
  std::string modes;
  for (int tries = 0; tries < 250; ++tries) {
    modes = shellOutput("stty -a < " + shellQuote(terminal));
    if (modes.find("-icanon") != std::string::npos && modes.find("-echo ") != std::string::npos) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
  }
  return modes;
}

// Ctrl-Z while brellnx waits for a key, in a shell with job control: while it is stopped the
// terminal has the shell's settings, after fg it is raw again, and the key ends the run.
TEST_F(TerminalConsole, CtrlZDuringTheWaitForAKeyGivesTheShellItsTerminalUntilFg) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  const int fifo = breakWhileReading({.jobControl = true});
  const pid_t pid = startedPid();
  const std::string terminal = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0");
  kill(pid, SIGTSTP);
  ASSERT_TRUE(waitForFile(dir / "stopped")) << "brellnx did not stop";
  EXPECT_EQ(readFile(dir / "stopped-tty"), readFile(dir / "before-tty"))
      << "the shell does not have its terminal's settings while brellnx is stopped";
  writeFile(dir / "go", "");
  waitUntilBlockedIn(pid, SYS_read);
  const std::string modes = modesOnceRaw(terminal);
  EXPECT_NE(modes.find("-icanon"), std::string::npos) << "not raw again after fg: " << modes;
  EXPECT_NE(modes.find("-echo "), std::string::npos) << modes;
  pane->sendKeys("x");
  finished();
  EXPECT_EQ(status(), "130\n");
  EXPECT_TRUE(fs::exists(dir / "same-tty")) << "the terminal's settings were not restored";
  close(fifo);
}

// Whether process `pid` runs, not stopped, with its terminal's foreground given to it, as fg
// leaves a job.
bool runsInTheForeground(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  if (line.rfind(')') == std::string::npos) return false;
  // After the name in parentheses: the state, the parent, the group, the session, the
  // terminal and the terminal's foreground group.
  std::istringstream fields(line.substr(line.rfind(')') + 1));
  char state = 0;
  long parent, group = 0, session, terminal, foreground = -1;
  fields >> state >> parent >> group >> session >> terminal >> foreground;
  return state != 'T' && group == foreground;
}

// Ctrl-Z while the run waits, then fg: a break after that shows "*Break*" and its request in
// the colour the run had set before it stopped. Ctrl-Z again while that waits for the key,
// then fg: the wait is raw again, and one key without Enter ends it.
TEST_F(TerminalConsole, AfterCtrlZAndFgABreakKeepsItsColoursAndItsWaitForOneKey) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  prepareWaitingRun();
  start(80, {.jobControl = true});
  const pid_t pid = waitingPid();
  ASSERT_GT(pid, 0) << "brellnx did not start";
  const auto stopAndContinue = [&](long waitingIn) {
    kill(pid, SIGTSTP);
    ASSERT_TRUE(waitForFile(dir / "stopped")) << "brellnx did not stop";
    writeFile(dir / "go", "");
    for (int tries = 0; tries < 250 && !runsInTheForeground(pid); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
    }
    ASSERT_TRUE(runsInTheForeground(pid)) << "fg did not bring brellnx back";
    waitUntilBlockedIn(pid, waitingIn);
  };
  stopAndContinue(SYS_openat);
  pane->sendKeys("C-c");
  const Screenshot waiting = captureWhen(
      *pane, [](const Screenshot& s) { return s.rows.size() > 21 && s.text(21) != ""; });
  // In the colour of the banner's last text. The terminal's own echo of the Ctrl-C may stand
  // where its cursor was, after that text.
  for (const PlacedText& placed :
       {PlacedText{20, 1, kLightCyan, kBreakText}, PlacedText{21, 1, kLightCyan, kHitAnyKeyText}}) {
    EXPECT_EQ(waiting.text(placed.row), placed.text);
    expectColours(waiting, placed);
  }

  stopAndContinue(SYS_read);
  modesOnceRaw(fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0"));  // the key's wait
  pane->sendKeys("x");
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "130\n");
  EXPECT_EQ(shot.text(22), "") << "the key was shown";
  EXPECT_TRUE(fs::exists(dir / "same-tty")) << "the terminal's settings were not restored";
}

// Locks the echo, the line mode and the least count of characters a read waits for in the
// modes of the terminal `fd` (TIOCSLCKTRMIOS, root's), or unlocks them all; "" or why not.
std::string lockModes(int fd, bool locked) {
  termios lock{};
  if (locked) {
    lock.c_lflag = ECHO | ICANON;
    lock.c_cc[VMIN] = 1;
  }
  return ioctl(fd, TIOCSLCKTRMIOS, &lock) == 0
             ? ""
             : std::string("cannot lock a terminal's modes here: ") + strerror(errno);
}

// Why a terminal's modes cannot be locked here, or "".
std::string whyNoLockedModes() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    return std::string("no pseudo-terminal here: ") + strerror(errno);
  }
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const std::string why = slave < 0
                              ? std::string("cannot open a pseudo-terminal: ") + strerror(errno)
                              : lockModes(slave, true);
  if (slave >= 0) close(slave);
  close(master);
  return why;
}

// A terminal left with `stty -icanon min 0`, where a read returns at once with nothing, and its
// modes locked by root, as a serial line's may be: brellnx cannot make the wait raw, and the
// call that tries says that it did. The wait is still for a key, and the key ends it as a
// break.
std::pair<int, int> TerminalConsole::breakWithLockedModes(const std::string& modes) {
  // The pane's shell names its terminal and waits until the modes are locked.
  int terminal = -1;
  std::jthread locker([&] {
    for (int tries = 0; tries < 500; ++tries) {
      const std::string name = fs::exists(dir / "tty-name") ? readFile(dir / "tty-name") : "";
      if (name.ends_with("\n")) {
        terminal = open(name.substr(0, name.size() - 1).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
    }
    if (terminal >= 0) lockModes(terminal, true);
    writeFile(dir / "locked", "");
  });
  const int fifo = breakWhileReading(
      {.setup = "stty " + modes + "; tty > tty-name; while [ ! -e locked ]; do sleep 0.02; done"});
  locker.join();
  return {terminal, fifo};
}

TEST_F(TerminalConsole, TheWaitIsForAKeyWhereTheTerminalsModesAreLocked) {
  BRELLNX_SKIP_UNLESS(Feature::kTerminalModes);
  if (const std::string why = whyNoLockedModes(); !why.empty()) GTEST_SKIP() << why;
  const auto [terminal, fifo] = breakWithLockedModes("-icanon min 0 time 0");
  ASSERT_GE(terminal, 0) << "the pane did not name its terminal";
  expectOneKeyToEndTheWait();
  lockModes(terminal, false);
  close(terminal);
  close(fifo);
}

// The terminal's line mode locked on: the wait is for a line, and Ctrl-D on the empty line,
// whose read gives nothing, is the key, never a hang-up.
TEST_F(TerminalConsole, CtrlDIsTheKeyWhereTheLineModeIsLocked) {
  BRELLNX_SKIP_UNLESS(Feature::kTerminalModes);
  if (const std::string why = whyNoLockedModes(); !why.empty()) GTEST_SKIP() << why;
  const auto [terminal, fifo] = breakWithLockedModes("icanon");
  ASSERT_GE(terminal, 0) << "the pane did not name its terminal";
  const pid_t pid = startedPid();
  // Time in which a run that did not wait for the key would have ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(dir / "status")) << "brellnx did not wait for a key";
  pane->sendKeys("C-d");
  for (int tries = 0; tries < 250 && kill(pid, 0) == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
  }
  EXPECT_NE(kill(pid, 0), 0) << "Ctrl-D did not end the wait";
  // The pane's shell reads what is left by line too: a line end lets it go on.
  lockModes(terminal, false);
  pane->sendKeys("Enter");
  finished();
  EXPECT_EQ(status(), target().paneStatus(Ending::kBreak)) << "not a hang-up (129)";
  close(terminal);
  close(fifo);
}

// Ctrl-C while the banner's first text waits in a full pipe that nobody reads, and with
// `breaks` 2 again 100 ms later if the run is still there. A run that can end that write ends as a
// break does; one that cannot (Wine's, whose console handler finds nothing to cancel in a Unix
// pipe) is ended by the escape two seconds on, or at once by a second Ctrl-C. Either way it ends
// within `seconds` after the last, with the cursor shown again.
void TerminalConsole::expectABreakToEndAFullOutput(int breaks, double seconds) {
  prepareWaitingRun();
  ASSERT_EQ(mkfifo((dir / "out.fifo").c_str(), 0600), 0);
  const int fifo = open((dir / "out.fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  fillPipe(fifo);
  start(80, {.redirect = " > out.fifo"});
  const pid_t pid = startedPid();
  ASSERT_GT(pid, 0) << "brellnx did not start";
  waitUntilBlockedOn(pid, fifo);
  pane->sendKeys("C-c");
  // A run that can end the write ends within 100 ms; the second Ctrl-C goes only to a run that
  // is still there after that, as the shell would take it otherwise.
  for (int tries = 0; breaks > 1 && tries < 10 && kill(pid, 0) == 0; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks
  }
  if (breaks > 1 && kill(pid, 0) == 0) pane->sendKeys("C-c");
  EXPECT_TRUE(waitForFile(dir / "status", seconds)) << "the run was not ended";
  EXPECT_TRUE(waitUntilTheRunHasEnded(*pane)) << "the pane did not show the run's end";
  EXPECT_EQ(status(), target().paneStatus(Ending::kBreak));
  EXPECT_TRUE(pane->capture().cursorVisible);
  close(fifo);
}

TEST_F(TerminalConsole, ABreakWhileStandardOutputIsAFullPipeEndsTheRun) {
  expectABreakToEndAFullOutput(1, 5);
}

// The bound is short of the escape's two seconds: only the second Ctrl-C can have ended it.
TEST_F(TerminalConsole, ASecondBreakWhileStandardOutputIsAFullPipeEndsTheRunAtOnce) {
  expectABreakToEndAFullOutput(2, 1.5);
}

// A run that an interactive shell started in the background is not in the terminal's
// foreground group: a break ends it as it ends a run without a terminal, by SIGINT, and it
// never stops for its own calls on the terminal (SIGTTOU at the flush of the typed keys, or at
// a change of modes, SIGTTIN at the wait for a key), nor changes the shell's modes.
TEST_F(TerminalConsole, ARunInTheBackgroundEndsByABreakAndIsNeverStopped) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  prepareWaitingRun();
  start(80, {.background = true});
  const pid_t pid = waitingPid();
  ASSERT_GT(pid, 0) << "brellnx did not start";
  kill(pid, SIGINT);
  EXPECT_TRUE(waitForLine(dir / "status", 5)) << "brellnx did not end";
  EXPECT_EQ(status(), "130\n") << "149 or 150: stopped by SIGTTIN or SIGTTOU";
  expectTheTerminalsSettingsRestored();
}

// Ctrl-\ while the run waits: the terminal as it was found, then the core dump that SIGQUIT
// asks for, which a shell shows as 131.
TEST_F(TerminalConsole, CtrlBackslashGivesTheTerminalBackAndQuits) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  prepareWaitingRun();
  start(80, {.setup = "ulimit -c 0"});
  ASSERT_GT(waitingPid(), 0) << "brellnx did not start";
  pane->sendKeys("C-\\\\");
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "131\n");
  EXPECT_TRUE(shot.cursorVisible);
  expectTheTerminalsSettingsRestored();
}

TEST_F(TerminalConsole, ATerminateDuringTheWaitForAKeyEndsItBySigterm) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  const int fifo = breakWhileReading();
  kill(startedPid(), SIGTERM);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "143\n") << "ended by the signal that ended the wait";
  expectTheTerminalsSettingsRestored();
  EXPECT_TRUE(shot.cursorVisible);
  close(fifo);
}

// A second break, sent by another process while the run waits for a key (Ctrl-C typed there
// is a key): it ends the wait by SIGINT, with the terminal's settings given back, never with
// the terminal left raw.
TEST_F(TerminalConsole, ASecondBreakDuringTheWaitForAKeyEndsItWithTheTerminalRestored) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  const int fifo = breakWhileReading();
  kill(startedPid(), SIGINT);
  const Screenshot shot = finished();
  EXPECT_EQ(status(), "130\n");
  expectTheTerminalsSettingsRestored();
  EXPECT_TRUE(shot.cursorVisible);
  close(fifo);
}

// How often process `pid` has gone to sleep of its own accord so far, or -1.
long voluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:")) return std::stol(line.substr(24));
  }
  return -1;
}

// Once the break is shown, the stop's tick (every 20 ms until then) is off: the wait for a key
// sleeps until the key comes, instead of waking fifty times a second.
TEST_F(TerminalConsole, TheWaitForAKeySleepsWithTheStopsTickOff) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  if (target().command().size() > 1) GTEST_SKIP() << "an emulator wakes for its own reasons";
  const int fifo = breakWhileReading();
  const pid_t pid = startedPid();
  const long before = voluntarySwitches(pid);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the half second measured
  const long after = voluntarySwitches(pid);
  ASSERT_GE(before, 0) << "/proc does not say";
  EXPECT_LT(after - before, 10) << "woken " << after - before << " times in half a second";
  expectOneKeyToEndTheWait();
  close(fifo);
}

// A terminate or a hang-up while the run waits: the terminal as it was found, nothing shown,
// no key waited for, and the end by the same signal.
void TerminalConsole::expectQuietEndBy(int signal, const std::string& expectedStatus) {
  prepareWaitingRun();
  start(80, {.afterwards = "after"});
  const pid_t pid = waitingPid();
  ASSERT_GT(pid, 0) << "brellnx did not start";
  EXPECT_FALSE(pane->capture().cursorVisible) << "the cursor is hidden while the run lasts";
  kill(pid, signal);

  const Screenshot shot = finished();
  EXPECT_EQ(status(), expectedStatus);
  std::vector<PlacedText> texts = kBannerTexts;
  texts.push_back({20, 1, kUnchecked, "after"});
  expectScreen(shot, texts);
  EXPECT_EQ(shot.at(20, 1).fg, -1) << "the colours were not reset";
  EXPECT_EQ(shot.at(20, 1).bg, -1) << "the colours were not reset";
  EXPECT_TRUE(shot.cursorVisible);
  expectTheTerminalsSettingsRestored();
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

TEST_F(TerminalConsole, ATerminateWhileTheRunWaitsEndsItQuietlyBySigterm) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  expectQuietEndBy(SIGTERM, "143\n");
}

TEST_F(TerminalConsole, AHangUpWhileTheRunWaitsEndsItQuietlyBySighup) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  expectQuietEndBy(SIGHUP, "129\n");
}

// Ctrl-Z while the run waits, then fg in a shell with job control, then the input. The shell
// is interactive, as a sysop's is: only then does its fg give the job the terminal back.
TEST_F(TerminalConsole, WhileStoppedTheCursorIsShownAndOnContinuingTheRunGoesOn) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  prepareWaitingRun();
  start(80, {.jobControl = true});
  const pid_t pid = waitingPid();
  ASSERT_GT(pid, 0) << "brellnx did not start";
  kill(pid, SIGTSTP);
  ASSERT_TRUE(waitForFile(dir / "stopped")) << "brellnx did not stop";
  EXPECT_TRUE(captureWhen(*pane, [](const Screenshot& s) { return s.cursorVisible; }).cursorVisible)
      << "the cursor is hidden while brellnx is stopped";

  writeFile(dir / "go", "");
  EXPECT_FALSE(
      captureWhen(*pane, [](const Screenshot& s) { return !s.cursorVisible; }).cursorVisible)
      << "the cursor was not hidden again";
  waitUntilBlockedIn(pid, SYS_openat);
  const int fifo = openFifoForWriting(dir / "brellnx.cfg");
  ASSERT_GE(fifo, 0) << "brellnx never opened brellnx.cfg";
  const std::string config = readFile(goldenFixture("full") / "brellnx.cfg");
  ASSERT_EQ(write(fifo, config.data(), config.size()), static_cast<ssize_t>(config.size()));
  close(fifo);

  const Screenshot shot = finished();
  EXPECT_EQ(status(), "0\n");
  expectScreen(shot, completeRunTexts());
  EXPECT_TRUE(shot.cursorVisible);
  expectTheTerminalsSettingsRestored();
  for (const char* screen : {"scores.txt", "scores.ans"}) {
    EXPECT_EQ(readFile(dir / screen), readFile(goldenFixture("full") / screen)) << screen;
  }
}

}  // namespace
}  // namespace brellnx::test
