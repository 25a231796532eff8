// What an operator or a caller sees in a real terminal emulator: tmux at a fixed size, read
// back cell by cell with colours.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(BRELLNX_SOURCE_DIR) / "tests" / "golden";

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

std::string trimmed(const std::string& text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Captures until `done` holds for the screenshot, for at most five seconds.
template <typename Done>
Screenshot captureWhen(TmuxPane& pane, Done done) {
  Screenshot shot = pane.capture();
  for (int tries = 0; tries < 250 && !done(shot); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    shot = pane.capture();
  }
  return shot;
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
  fs::copy_file(kGolden / "full" / "scores.ans", dir / "scores.ans");
  TmuxPane pane(80, 25, dir.path(), "iconv -f CP437 -t UTF-8 scores.ans; sleep 60");
  const Screenshot shot = captureWhen(
      pane, [](const Screenshot& s) { return s.rows.size() >= 21 && s.text(21) != ""; });
  ASSERT_EQ(shot.rows.size(), 25u);

  const auto mono = screenLines(readFile(kGolden / "full" / "scores.txt"));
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

}  // namespace
}  // namespace brellnx::test
