// --check's colour preview against a terminal emulator: the ANSI screen that a run writes,
// drawn by tmux, and the preview that --check shows of the same board, read back from a tmux
// pane of its own, cell by cell. tmux follows xterm, and where xterm's rules differ from a
// caller's PC, the rows compare only the screen's rows where the two agree.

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

// The sample data with `teams` in place of its first ones (entry 1, game 1's first team,
// first).
std::string dataWithTeams(const std::vector<std::string>& teams) {
  const std::string data = readFile(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.dat");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < data.size();) {
    const std::size_t end = data.find("\r\n", at);
    lines.push_back(data.substr(at, end - at));
    at = end + 2;
  }
  for (std::size_t entry = 0; entry < teams.size(); ++entry) lines.at(2 * entry) = teams[entry];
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

// What the preview shows from a row and a column (from 1) on; "" for nothing there.
struct Shown {
  int row;
  int column;
  std::string text;
};

// Teams put into the sample data, the rows of the preview where the emulator follows xterm's
// rules and a caller's PC does not (caller_terminal.cpp says how), and what the preview shows.
struct PreviewRow {
  const char* label;
  std::vector<std::string> teams;
  int unlikeFrom = 0;  // the rows that are not compared, from unlikeFrom to unlikeTo
  int unlikeTo = -1;
  std::vector<Shown> shows = {};
};

const PreviewRow kPreviewRows[] = {
    // Every cell agrees. The CR stands after a LF, the one place where the reader keeps a CR
    // inside a line; each name stays in its 16 characters.
    {.label = "a TAB, a BS, escape sequences and a CR",
     .teams =
         {
             "GB\tPackers",         // entry 1, game 1, on row 7
             "Chicago\x1B[1K",      // entry 2, under it on row 8: erases the row to the cursor
             "Green Bay\b\b\bBAY",  // entry 3, game 2
             "Up\x1B[AHi\x1B[B",    // entry 4: "Hi" a row up, then back
             "\x1B[1;31mDallas",    // entry 5, game 3: bright red
             "KC\n\rChiefs",        // entry 6: row 9, column 1; every row below moves down one
         },
     .shows = {{7, 1, "  GB    Packers"},
               {7, 27, "Hi"},
               {7, 32, "Green BAY"},
               {7, 52, "Dallas"},
               {8, 1, std::string(16, ' ') + "24"},
               {9, 1, "Chiefs"}}},
    {.label = "a DEL, which a PC draws and xterm ignores",
     .teams = {"Del\x7F"
               "ete"},
     .unlikeFrom = 7,
     .unlikeTo = 7,
     .shows = {{7, 1, "  Del\u2302ete"}}},
    // The TAB moves the rest of row 7 five columns right, so that it ends in column 80.
    {.label = "a row that ends in column 80, after which xterm holds the cursor there",
     .teams = {"\tPackers"},
     .unlikeFrom = 8,
     .unlikeTo = 17,
     .shows = {{8, 1, ""}, {9, 1, "  Kansas City"}}},
};

// The preview draws the data's control bytes as the caller's terminal does: each cell of its
// 25 rows as tmux draws the ANSI screen that the run writes, except where tmux follows xterm.
TEST(Preview, DrawsTheDatasControlBytesAsATerminalEmulatorDrawsTheAnsiScreen) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  BRELLNX_SKIP_UNLESS(Feature::kColourPreview);
  for (const PreviewRow& c : kPreviewRows) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    fs::copy_file(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.cfg", dir / "brellnx.cfg");
    writeFile(dir / "brellnx.dat", dataWithTeams(c.teams));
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
    for (const Shown& expected : c.shows) {
      const std::string text = shown.text(expected.row + 1, expected.column);  // below that line
      EXPECT_EQ(expected.text.empty() ? text : text.substr(0, expected.text.size()), expected.text)
          << "row " << expected.row << ", column " << expected.column;
    }
    std::string differences;
    for (int row = 1; row <= 25; ++row) {
      if (row >= c.unlikeFrom && row <= c.unlikeTo) continue;
      for (int column = 1; column <= 80; ++column) {
        const std::string found =
            difference(shown.at(row + 1, column), emulatorCell(drawn, row, column));
        if (!found.empty()) {
          differences += "row " + std::to_string(row) + ", column " + std::to_string(column) +
                         ": " + found + "\n";
        }
      }
    }
    EXPECT_EQ(differences, "");
  }
}

}  // namespace
}  // namespace brellnx::test
