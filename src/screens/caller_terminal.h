#ifndef BRELLNX_SCREENS_CALLER_TERMINAL_H_
#define BRELLNX_SCREENS_CALLER_TERMINAL_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace brellnx {

// One piece of a line of the ANSI screen as its writer sends it: a control sequence of the
// screen's own (a colour, a cursor move, the clear), or text that a terminal draws, whether
// the screen's own words or a field of the data. It views bytes that the screen's constants
// or the run's state hold, so a line must not outlive the state it was made from.
struct AnsiPiece {
  enum class Kind { kSequence, kText };
  Kind kind;
  std::string_view bytes;
};
using AnsiLine = std::vector<AnsiPiece>;

// The terminal of a caller with ANSI graphics, 80 columns by 25 rows, as it draws the ANSI
// screen: it acts on the screen's own sequences (SGR colours, cursor position and forward, and
// ESC [2J, which clears and homes the cursor) and draws every byte of text as the PC's glyph
// for it, so that a control byte in the data is shown and never acted on. For a preview
// of what callers see.
class CallerTerminal {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  CallerTerminal();

  // Draws the lines in order, each followed by its CR LF.
  void draw(const std::vector<AnsiLine>& lines);

  // The rows from the first to the last one drawn on, for the sysop's terminal: each row's
  // cells with their colours as SGR sequences, its text made safe and in the terminal's
  // character set (terminal_text.h), its trailing blanks left out, and CR LF after it. Never
  // clears the sysop's screen or moves the cursor.
  std::string rows() const;

 private:
  struct Cell {
    unsigned char byte = ' ';
    int foreground = 7;  // ECMA-48's colour numbers: 0 black, 1 red, ... 7 white
    int background = 0;
    bool bold = false;
    bool operator==(const Cell&) const = default;
  };

  void act(std::string_view sequence);
  void selectGraphics(const std::vector<int>& numbers);
  void put(unsigned char byte);
  void lineFeed();
  void clear();

  std::array<std::array<Cell, kColumns>, kRows> cells_;
  Cell pen_;  // the colours that the next byte is drawn in
  int row_ = 0;
  int column_ = 0;
  int lastRowDrawn_ = -1;
};

}  // namespace brellnx

#endif  // BRELLNX_SCREENS_CALLER_TERMINAL_H_
