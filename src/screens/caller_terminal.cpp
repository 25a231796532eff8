#include "screens/caller_terminal.h"

#include <algorithm>
#include <string_view>

#include "common/terminal_text.h"

// The rules that this terminal follows. A caller's PC writes what it receives through the
// PC's teletype output, with the console's TAB and the ANSI driver's sequences added:
// - BEL (7): the caller's PC beeps; nothing is drawn.
// - BS (8): the cursor goes one column back; in column 1 it stays.
// - TAB (9): the cursor goes to the next tab stop, one every 8 columns (9, 17, ... 73), or to
//   column 80 past the last one; the cells that it passes keep what they hold.
// - LF (10): the cursor goes one row down in its column; on row 25 the screen scrolls up.
// - CR (13): the cursor goes to column 1.
// - ESC (27): starts a sequence (below).
// - Every other byte, the other control bytes and DEL (127) among them, is drawn as the PC's
//   glyph for it.
// - A byte drawn in column 80 moves the cursor to column 1 of the next row at once, and on row
//   25 the screen scrolls up.
//
// Sequences have ECMA-48's forms: ESC [, parameter bytes (48 to 63), intermediate bytes (32 to
// 47) and a final byte (64 to 126) is a control sequence; ESC ], ESC P, ESC X, ESC ^ and ESC _
// start a control string, which ST (ESC \) or BEL ends; ESC, intermediate bytes and a final
// byte (48 to 126) is an escape sequence. Inside a control or escape sequence, as on DEC's
// terminals, BEL, BS, TAB, LF and CR act as above and every other control byte does nothing,
// CAN (24) and SUB (26) cancel it, ESC starts a new one and DEL is ignored; a byte above 127,
// which neither holds, ends it and is drawn. A control string drops every byte up to its end,
// and CAN, SUB or ESC ends it too.
//
// The terminal acts on the control sequences of the PC's ANSI driver and the VT100: the cursor
// moves A, B, C, D, E, F, G, H, f and d, the erases J and K (ESC [2J also homes the cursor, as
// the ANSI driver does), SGR (m: 0, 1, 5, 7, 22, 25, 27, 30 to 37, 39, 40 to 47 and 49; other
// numbers are ignored) and the cursor's save and restore (s, u). Any other sequence, or one
// with a private parameter (ESC [?25l) or an intermediate byte, is taken whole and ignored, as
// a terminal ignores a sequence that it does not know.
//
// Where xterm, and the emulators that follow it (tmux, pyte), draw otherwise:
// - they hold the cursor in column 80 after a byte drawn there until the next byte comes, so a
//   line of exactly 80 columns that CR LF ends has no empty row below it there, and a BS after
//   it goes back to column 79;
// - they ignore DEL and the control bytes that do nothing, where a PC draws a glyph, and take
//   VT (11) and FF (12) for LF;
// - ESC [2J leaves their cursor where it was;
// - SGR 0 gives the terminal's own colours, where a PC's are white on black.
// A caller's PC is what the preview shows, so it follows the PC in each of these.

namespace brellnx {
namespace {

constexpr unsigned char kBel = 0x07;
constexpr unsigned char kBs = 0x08;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kDel = 0x7F;
constexpr int kTabStops = 8;
constexpr int kLargestParameter = 9999;

bool isControlStringStart(unsigned char byte) {
  return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_';
}

}  // namespace

CallerTerminal::CallerTerminal() { erase(0, kRows * kColumns); }

void CallerTerminal::receive(std::string_view bytes) {
  for (const char c : bytes) take(static_cast<unsigned char>(c));
}

void CallerTerminal::draw(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    receive(line);
    receive("\r\n");
  }
}

// One byte, in the state that the bytes before it left, by the rules at the top of this file.
void CallerTerminal::take(unsigned char byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (state_ == State::kText) {
    if (!actOnControl(byte)) put(byte);
  } else if (state_ == State::kControlString) {
    takeInControlString(byte);
  } else if (byte == kCan || byte == kSub) {
    state_ = State::kText;
  } else if (byte > kDel) {
    state_ = State::kText;
    put(byte);
  } else if (byte < 0x20) {
    actOnControl(byte);
  } else if (byte == kDel) {
    // ignored inside a sequence
  } else if (state_ == State::kControlSequence) {
    takeInControlSequence(byte);
  } else {
    takeInEscape(byte);
  }
}

// The control bytes that move the cursor or beep; false for any other byte.
bool CallerTerminal::actOnControl(unsigned char byte) {
  switch (byte) {
    case kBel:
      return true;
    case kBs:
      column_ = std::max(column_ - 1, 0);
      return true;
    case kTab:
      column_ = std::min((column_ / kTabStops + 1) * kTabStops, kColumns - 1);
      return true;
    case kLf:
      lineFeed();
      return true;
    case kCr:
      column_ = 0;
      return true;
    default:
      return false;
  }
}

// A byte from 32 to 126 after ESC or its intermediate bytes.
void CallerTerminal::takeInEscape(unsigned char byte) {
  if (byte < 0x30) {
    state_ = State::kEscapeIntermediate;
  } else if (state_ == State::kEscape && byte == '[') {
    state_ = State::kControlSequence;
    parameters_.assign(1, 0);
    ignored_ = false;
  } else if (state_ == State::kEscape && isControlStringStart(byte)) {
    state_ = State::kControlString;
  } else {
    state_ = State::kText;  // the final byte of an escape sequence, which is ignored
  }
}

// A byte from 32 to 126 of a control sequence. An empty parameter is 0, which each sequence
// takes for its default.
void CallerTerminal::takeInControlSequence(unsigned char byte) {
  if (byte >= '0' && byte <= '9') {
    int& parameter = parameters_.back();
    parameter = std::min(parameter * 10 + (byte - '0'), kLargestParameter);
  } else if (byte == ';') {
    parameters_.push_back(0);
  } else if (byte < 0x40) {
    ignored_ = true;  // an intermediate byte, a sub-parameter (':') or a private parameter
  } else {
    if (!ignored_) actOnControlSequence(static_cast<char>(byte));
    state_ = State::kText;
  }
}

void CallerTerminal::takeInControlString(unsigned char byte) {
  if (byte == kBel || byte == kCan || byte == kSub) state_ = State::kText;
}

void CallerTerminal::actOnControlSequence(char final) {
  const int first = parameters_.front();
  const int here = row_ * kColumns + column_;
  const int rowStart = row_ * kColumns;
  switch (final) {
    case 'H':
    case 'f':
      row_ = std::clamp(first, 1, kRows) - 1;
      column_ = std::clamp(parameters_.size() > 1 ? parameters_[1] : 1, 1, kColumns) - 1;
      break;
    case 'J':
      if (first == 0) erase(here, kRows * kColumns);
      if (first == 1) erase(0, here + 1);
      if (first == 2) {
        erase(0, kRows * kColumns);
        row_ = column_ = 0;
      }
      break;
    case 'K':
      if (first == 0) erase(here, rowStart + kColumns);
      if (first == 1) erase(rowStart, here + 1);
      if (first == 2) erase(rowStart, rowStart + kColumns);
      break;
    case 'm':
      selectGraphics();
      break;
    case 's':
      savedRow_ = row_;
      savedColumn_ = column_;
      break;
    case 'u':
      row_ = savedRow_;
      column_ = savedColumn_;
      break;
    default:
      moveCursor(final, std::max(first, 1));
      break;
  }
}

// The moves by a count of rows or columns, which stop at the grid's edges, and to a column or
// a row of the cursor's own; any other final byte moves nothing.
void CallerTerminal::moveCursor(char final, int count) {
  const int up = std::max(row_ - count, 0);
  const int down = std::min(row_ + count, kRows - 1);
  switch (final) {
    case 'A':
      row_ = up;
      break;
    case 'B':
      row_ = down;
      break;
    case 'C':
      column_ = std::min(column_ + count, kColumns - 1);
      break;
    case 'D':
      column_ = std::max(column_ - count, 0);
      break;
    case 'E':
      row_ = down;
      column_ = 0;
      break;
    case 'F':
      row_ = up;
      column_ = 0;
      break;
    case 'G':
      column_ = std::min(count, kColumns) - 1;
      break;
    case 'd':
      row_ = std::min(count, kRows) - 1;
      break;
    default:
      break;
  }
}

void CallerTerminal::selectGraphics() {
  for (const int number : parameters_) {
    if (number == 0) pen_ = Colours{};
    if (number == 1) pen_.bold = true;
    if (number == 5) pen_.blink = true;
    if (number == 7) pen_.reverse = true;
    if (number == 22) pen_.bold = false;
    if (number == 25) pen_.blink = false;
    if (number == 27) pen_.reverse = false;
    if (number >= 30 && number <= 37) pen_.foreground = number - 30;
    if (number == 39) pen_.foreground = Colours{}.foreground;
    if (number >= 40 && number <= 47) pen_.background = number - 40;
    if (number == 49) pen_.background = Colours{}.background;
  }
}

// Blanks the cells from one to before another, counted row by row from the top left, in the
// pen's colours.
void CallerTerminal::erase(int fromCell, int toCell) {
  for (int cell = fromCell; cell < toCell; ++cell) {
    cells_[cell / kColumns][cell % kColumns] = Cell{' ', pen_};
  }
}

void CallerTerminal::put(unsigned char byte) {
  cells_[row_][column_] = Cell{byte, pen_};
  if (++column_ == kColumns) {
    column_ = 0;
    lineFeed();
  }
}

void CallerTerminal::lineFeed() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  erase((kRows - 1) * kColumns, kRows * kColumns);
}

std::string CallerTerminal::sgrOf(const Colours& colours) {
  std::string sgr = "\x1B[0;";
  if (colours.bold) sgr += "1;";
  if (colours.blink) sgr += "5;";
  if (colours.reverse) sgr += "7;";
  sgr += '3';
  sgr += static_cast<char>('0' + colours.foreground);
  sgr += ";4";
  sgr += static_cast<char>('0' + colours.background);
  return sgr + 'm';
}

std::string CallerTerminal::rows() const {
  std::string out;
  for (const auto& cells : cells_) {
    for (int column = 0; column < kColumns; ++column) {
      const Cell& cell = cells[column];
      if (column == 0 || cell.colours != cells[column - 1].colours) out += sgrOf(cell.colours);
      out += shownData(std::string_view(reinterpret_cast<const char*>(&cell.byte), 1));
    }
    out += "\x1B[0m\r\n";
  }
  return out;
}

}  // namespace brellnx
