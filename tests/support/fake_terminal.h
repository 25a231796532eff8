#ifndef BRELLNX_TESTS_SUPPORT_FAKE_TERMINAL_H_
#define BRELLNX_TESTS_SUPPORT_FAKE_TERMINAL_H_

#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace brellnx::test {

// A terminal that keeps the cells it would show, as a VT-style terminal would: a text that
// reaches the last column wraps to the next row, and the bottom row scrolls.
class FakeTerminal : public Terminal {
 public:
  struct Cell {
    char glyph = ' ';
    ColourPair colours;
  };

  explicit FakeTerminal(ScreenSize size = {});

  std::vector<std::vector<Cell>> cells;  // cells[0][0] is row 1, column 1
  int row = 1;
  int column = 1;
  ColourPair colours;
  bool cursorVisible = true;
  bool coloursReset = false;
  std::vector<std::string> texts;  // every text shown, in order
  int scrolls = 0;
  bool lineEndFails = false;  // endText throws RunError, as a failed write of "\r\n" does

  const Cell& at(int r, int c) const { return cells.at(r - 1).at(c - 1); }
  // The glyphs of a row, trailing spaces removed.
  std::string rowText(int r) const;
  // Every row that is not blank, as "row: text".
  std::vector<std::string> drawnRows() const;

  ScreenSize size() override { return size_; }
  void clear(ColourPair colours) override;
  void setColours(ColourPair c) override { colours = c; }
  // Throws std::out_of_range for a place off the screen, which no terminal has.
  void moveCursor(int r, int c) override;
  void put(std::string_view text) override;
  void endText() override;
  void scroll() override;
  void setCursorVisible(bool visible) override { cursorVisible = visible; }
  void resetColours() override { coloursReset = true; }

 private:
  ScreenSize size_;
};

class FakeKeyboard : public Keyboard {
 public:
  bool someoneThere = false;
  int discards = 0;
  int keysWaitedFor = 0;

  bool attended() override { return someoneThere; }
  void discardTypeAhead() override { ++discards; }
  void waitForKey() override { ++keysWaitedFor; }
};

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_FAKE_TERMINAL_H_
