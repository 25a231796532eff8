#ifndef BRELLNX_TESTS_SUPPORT_TMUX_PANE_H_
#define BRELLNX_TESTS_SUPPORT_TMUX_PANE_H_

#include <filesystem>
#include <string>
#include <vector>

namespace brellnx::test {

// One character cell as a terminal shows it. Colours are the SGR codes that set them: 30 to 37
// and 90 to 97 for the foreground, 40 to 47 and 100 to 107 for the background, 1000 + n for
// palette colour n, -1 for the terminal's default.
struct Cell {
  std::string glyph = " ";  // UTF-8
  int fg = -1;
  int bg = -1;
  bool bold = false;
};

struct Screenshot {
  std::vector<std::vector<Cell>> rows;  // rows[0] is row 1
  int cursorRow = 0;                    // from 1
  int cursorColumn = 0;                 // from 1
  bool cursorVisible = false;

  // The glyphs of a row from `column` (from 1) on, trailing spaces removed.
  std::string text(int row, int column = 1) const;
  const Cell& at(int row, int column) const { return rows.at(row - 1).at(column - 1); }
};

// A command running in a detached tmux pane of a given size, on a server of its own.
class TmuxPane {
 public:
  static bool available();

  TmuxPane(int columns, int rows, const std::filesystem::path& dir, const std::string& command);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Types keys into the pane, in tmux's send-keys names ("C-c", "x").
  void sendKeys(const std::string& keys);
  Screenshot capture();

 private:
  std::string tmux(const std::string& arguments);
  std::string socket_;
};

// Waits until `path` exists, for at most `seconds`; false when it never came.
bool waitForFile(const std::filesystem::path& path, double seconds = 10);

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_TMUX_PANE_H_
