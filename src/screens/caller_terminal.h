#ifndef BRELLNX_SCREENS_CALLER_TERMINAL_H_
#define BRELLNX_SCREENS_CALLER_TERMINAL_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace brellnx {

// The terminal of a caller with ANSI graphics on a PC, 80 columns by 25 rows, as it draws the
// ANSI screen: every byte of the file acts on it as it acts on a caller's terminal, the data's
// among them. TAB, BS, CR, LF and BEL are control bytes, ESC starts a sequence that is parsed
// and applied to its grid, and every other byte is the PC's glyph for it (caller_terminal.cpp
// gives the rules, and where a terminal emulator such as xterm draws otherwise). For a
// preview of what callers see: only the finished grid ever reaches the sysop's terminal.
class CallerTerminal {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  CallerTerminal();

  // Takes bytes as they reach a caller's terminal, in order; a sequence that one call starts
  // may end in the next.
  void receive(std::string_view bytes);

  // Takes the lines of a screen in order, each followed by the CR LF that ends it in the file.
  void draw(const std::vector<std::string>& lines);

  // All 25 rows of the grid for the sysop's terminal, each of its 80 cells drawn, blanks
  // included, in its colours as SGR sequences (so that a light terminal shows black where a
  // caller sees black), its text made safe and in the terminal's character set
  // (terminal_text.h), and CR LF after each row. Never clears the sysop's screen or moves the
  // cursor.
  std::string rows() const;

 private:
  // What the PC's attribute byte holds for a cell, with SGR's names for it.
  struct Colours {
    int foreground = 7;  // ECMA-48's colour numbers: 0 black, 1 red, ... 7 white
    int background = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Colours&) const = default;
  };
  struct Cell {
    unsigned char byte = ' ';
    Colours colours;
  };
  // Where the next byte goes: text, or a part of a sequence (ECMA-48 5.3 and 5.6).
  enum class State { kText, kEscape, kEscapeIntermediate, kControlSequence, kControlString };

  void take(unsigned char byte);
  bool actOnControl(unsigned char byte);
  void takeInEscape(unsigned char byte);
  void takeInControlSequence(unsigned char byte);
  void takeInControlString(unsigned char byte);
  void actOnControlSequence(char final);
  void selectGraphics();
  void moveCursor(char final, int count);
  void erase(int fromCell, int toCell);
  void put(unsigned char byte);
  void lineFeed();
  static std::string sgrOf(const Colours& colours);

  std::array<std::array<Cell, kColumns>, kRows> cells_;
  Colours pen_;  // the colours that the next byte is drawn and a blank is erased in
  int row_ = 0;
  int column_ = 0;  // never kColumns: a byte in the last column moves the cursor on at once
  int savedRow_ = 0;
  int savedColumn_ = 0;
  State state_ = State::kText;
  std::vector<int> parameters_;  // of the control sequence being taken
  bool ignored_ = false;         // the sequence has a form that the terminal does not act on
};

}  // namespace brellnx

#endif  // BRELLNX_SCREENS_CALLER_TERMINAL_H_
