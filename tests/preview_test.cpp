// --check's colour preview against a terminal emulator: the ANSI screen that a run writes,
// drawn by tmux, and the preview that --check shows of the same board, read back from a tmux
// pane of its own, cell by cell.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// The sample data with teams whose names hold a TAB, a BS, escape sequences (a colour, an
// erase, cursor moves) and a CR, which a caller's terminal acts on. The CR stands after a LF,
// the one place where the reader keeps a CR inside a line. Each stays in its 16 characters.
// No name holds a DEL or makes a line end in column 80: there the emulator follows xterm, and
// a caller's PC does not (caller_terminal.cpp says how).
std::string dataWithControlBytes() {
  const std::string teams[] = {
      "GB\tPackers",         // entry 1, game 1, on row 7
      "Chicago\x1B[1K",      // entry 2, under it on row 8: erases the row up to the cursor
      "Green Bay\b\b\bBAY",  // entry 3, game 2
      "Up\x1B[AHi\x1B[B",    // entry 4: "Hi" a row up, then back
      "\x1B[1;31mDallas",    // entry 5, game 3: bright red
      "KC\n\rChiefs",        // entry 6: row 9, column 1; every row below moves down one
  };
  const std::string data = readFile(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.dat");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t end = data.find("\r\n", at);
    lines.push_back(data.substr(at, end - at));
    at = end + 2;
  }
  for (std::size_t entry = 0; entry < std::size(teams); ++entry) lines.at(2 * entry) = teams[entry];
  std::string changed;
  for (const std::string& line : lines) changed += line + "\r\n";
  return changed;
}

// A caller's PC shows white on black where SGR 0 leaves the terminal emulator's own colours.
int onAPc(int colour, int pcDefault) { return colour == -1 ? pcDefault : colour; }

// A cell of the emulator's screen. Its capture leaves out the blank cells after the last one
// written on a row, which the screen's own clear (ESC [40m, ESC [2J) has made black.
Cell emulatorCell(const Screenshot& shot, int row, int column) {
  const auto& cells = shot.rows.at(row - 1);
  if (column <= static_cast<int>(cells.size())) return cells[column - 1];
  return Cell{.glyph = " ", .bg = 40};
}

// Where two cells differ as a caller sees them: the glyph, the background, and for a cell that
// shows a glyph, its colour and weight (a blank's foreground shows nothing).
std::string difference(const Cell& preview, const Cell& emulator) {
  if (preview.glyph != emulator.glyph)
    return "'" + preview.glyph + "' for '" + emulator.glyph + "'";
  if (onAPc(preview.bg, 40) != onAPc(emulator.bg, 40)) return "background";
  if (preview.glyph == " ") return "";
  if (onAPc(preview.fg, 37) != onAPc(emulator.fg, 37)) return "foreground";
  if (preview.bold != emulator.bold) return "bold";
  return "";
}

// The preview draws the data's control bytes as the caller's terminal does: every cell of its
// 25 rows as tmux draws the ANSI screen that the run writes.
TEST(Preview, DrawsTheDatasControlBytesAsATerminalEmulatorDrawsTheAnsiScreen) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  BRELLNX_SKIP_UNLESS(Feature::kColourPreview);
  ScopedTempDir dir;
  fs::copy_file(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.cfg", dir / "brellnx.cfg");
  writeFile(dir / "brellnx.dat", dataWithControlBytes());
  ASSERT_EQ(runProgram(dir.path()).exitStatus, 0);
  // The warnings go to a file, so that the preview starts on the pane's second row. The
  // emulator gets the screen's bytes as they stand: no LF made CR LF on the way.
  TmuxPane preview(80, 30, dir.path(),
                   brellnxInAPane({.arguments = " --check", .redirect = " 2>warnings.txt"}));
  TmuxPane emulator(80, 25, dir.path(),
                    "stty -opost; iconv -f CP437 -t UTF-8 scores.ans; printf '\\033]2;%s\\007' " +
                        shellQuote(kRunEndedTitle) + "; sleep 60");
  ASSERT_TRUE(waitUntilTheRunHasEnded(preview));
  ASSERT_TRUE(waitUntilTheRunHasEnded(emulator));
  const Screenshot shown = preview.capture();
  const Screenshot drawn = emulator.capture();
  EXPECT_EQ(readFile(dir / "status"), target().paneStatus(Ending::kComplete));
  ASSERT_EQ(shown.text(1), "earlier text");
  // Row 7 of the preview is the pane's row 8.
  EXPECT_EQ(shown.text(8).substr(0, 15), "  GB    Packers") << "the TAB";
  EXPECT_EQ(shown.text(8).substr(26, 2), "Hi") << "the cursor up";
  EXPECT_EQ(shown.text(8).substr(31, 9), "Green BAY") << "the BS";
  EXPECT_EQ(shown.at(8, 52).glyph + std::to_string(shown.at(8, 52).fg), "D31") << "the SGR";
  EXPECT_EQ(shown.text(9).find_first_not_of(' '), 16) << "the erase, up to the score";
  EXPECT_TRUE(shown.text(10).starts_with("Chiefs")) << "the LF and the CR";
  std::string differences;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::string found =
          difference(shown.at(row + 1, column), emulatorCell(drawn, row, column));
      if (!found.empty()) {
        differences += "row " + std::to_string(row) + ", column " + std::to_string(column) + ": " +
                       found + "\n";
      }
    }
  }
  EXPECT_EQ(differences, "");
}

}  // namespace
}  // namespace brellnx::test
