#ifndef BRELLNX_RUN_TEXT_SCREEN_H_
#define BRELLNX_RUN_TEXT_SCREEN_H_

#include <string_view>

#include "platform/terminal.h"

namespace brellnx {

// The PC text screen as the console texts use it: a cursor and a colour pair kept in a model
// of our own, so that the rules do not depend on what a terminal reports. Rows and columns
// count from 1 at the top left.
class TextScreen {
 public:
  // `terminal` must outlive the screen. Hides the cursor.
  explicit TextScreen(Terminal& terminal);
  // Finishes the screen if that has not been done, so that no ending leaves the cursor hidden.
  ~TextScreen();
  TextScreen(const TextScreen&) = delete;
  TextScreen& operator=(const TextScreen&) = delete;

  // Blanks every cell in the current colour pair; the cursor goes to row 1, column 1.
  void clear();
  void setColours(ColourPair colours);
  // Throws RunError for a row or column outside the screen.
  void placeCursor(int row, int column);
  // Shows `text` at the cursor in the current colours, leaving the rest of the row as it
  // was. A text longer than the room left on the row first moves to column 1 of the next
  // row, unless the cursor is in column 1 already.
  void writeText(std::string_view text);
  // The cursor to column 1 of the next row; on the last row the screen scrolls instead.
  void endLine();

  // Puts the terminal's cursor where the model's is, shows it again and gives the terminal
  // back its colours. For the end of the run; nothing may be drawn after it.
  void finish();

  // The rows and columns that the terminal had when the screen was made.
  ScreenSize size() const { return size_; }
  int row() const { return row_; }
  int column() const { return column_; }

 private:
  void nextRow();

  Terminal& terminal_;
  ScreenSize size_;
  int row_ = 1;
  int column_ = 1;  // one past the last column after a text that filled its row
  ColourPair colours_;
  bool finished_ = false;
};

}  // namespace brellnx

#endif  // BRELLNX_RUN_TEXT_SCREEN_H_
