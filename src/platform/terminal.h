#ifndef BRELLNX_PLATFORM_TERMINAL_H_
#define BRELLNX_PLATFORM_TERMINAL_H_

#include <memory>
#include <string_view>

namespace brellnx {

// A PC text colour, by its number in the standard sixteen-colour palette.
using PcColour = int;
inline constexpr PcColour kBlack = 0;
inline constexpr PcColour kWhite = 7;
inline constexpr PcColour kLightBlue = 9;
inline constexpr PcColour kLightGreen = 10;
inline constexpr PcColour kLightCyan = 11;
inline constexpr PcColour kLightMagenta = 13;
inline constexpr PcColour kBrightWhite = 15;

struct ColourPair {
  PcColour foreground = kWhite;
  PcColour background = kBlack;
};

struct ScreenSize {
  int rows = 25;
  int columns = 80;
};

// What the text screen asks of the terminal it is drawn on. It keeps no rules of its own:
// where the cursor goes and when is decided by TextScreen. Abstract so that a test can record
// the cells it would show.
class Terminal {
 public:
  virtual ~Terminal() = default;

  virtual ScreenSize size() = 0;
  // Blanks every cell in `colours` and puts the cursor at row 1, column 1.
  virtual void clear(ColourPair colours) = 0;
  virtual void setColours(ColourPair colours) = 0;
  // Row and column from 1, inside the screen.
  virtual void moveCursor(int row, int column) = 0;
  // Shows a text at the cursor, which moves past it. Throws RunError when the text cannot be
  // written.
  virtual void put(std::string_view text) = 0;
  // Ends a text that put() showed; moves no cursor.
  virtual void endText() = 0;
  // Scrolls the screen up one row; the cursor goes to column 1 of the last row.
  virtual void scroll() = 0;
  virtual void setCursorVisible(bool visible) = 0;
  // Gives the terminal back its own colours; the cells already drawn keep theirs.
  virtual void resetColours() = 0;
};

// The terminal of this process: standard output when it is a terminal. When standard output
// is redirected, texts go there, each followed by CR LF, and everything else goes to the
// controlling terminal when there is one.
std::unique_ptr<Terminal> openTerminal();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_TERMINAL_H_
