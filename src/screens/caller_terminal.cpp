#include "screens/caller_terminal.h"

#include <algorithm>
#include <string_view>

#include "common/terminal_text.h"

namespace brellnx {
namespace {

// The numbers of a sequence "ESC [ n ; m X" between the bracket and the final byte; an empty
// one is 0, as a terminal takes it.
std::vector<int> numbersOf(std::string_view parameters) {
  std::vector<int> numbers{0};
  for (const char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 9999);
    }
  }
  return numbers;
}

void appendSgr(std::string& out, int foreground, int background, bool bold) {
  out += "\x1B[0;";
  if (bold) out += "1;";
  out += '3';
  out += static_cast<char>('0' + foreground);
  out += ";4";
  out += static_cast<char>('0' + background);
  out += 'm';
}

}  // namespace

CallerTerminal::CallerTerminal() { clear(); }

void CallerTerminal::clear() {
  for (auto& row : cells_) row.fill(Cell{' ', pen_.foreground, pen_.background, pen_.bold});
  row_ = 0;
  column_ = 0;
}

void CallerTerminal::draw(const std::vector<AnsiLine>& lines) {
  for (const AnsiLine& line : lines) {
    for (const AnsiPiece& piece : line) {
      if (piece.kind == AnsiPiece::Kind::kSequence) {
        act(piece.bytes);
      } else {
        for (const char c : piece.bytes) put(static_cast<unsigned char>(c));
      }
    }
    column_ = 0;  // the line's CR
    lineFeed();   // and its LF
  }
}

// A sequence of the screen's own: ESC, '[', its numbers and one final byte.
void CallerTerminal::act(std::string_view sequence) {
  if (sequence.size() < 3 || sequence[0] != '\x1B' || sequence[1] != '[') return;
  const char final = sequence.back();
  const std::vector<int> numbers = numbersOf(sequence.substr(2, sequence.size() - 3));
  const int first = numbers.front();
  switch (final) {
    case 'm':
      selectGraphics(numbers);
      break;
    case 'H':
    case 'f':
      row_ = std::clamp(first, 1, kRows) - 1;
      column_ = std::clamp(numbers.size() > 1 ? numbers[1] : 1, 1, kColumns) - 1;
      break;
    case 'C':
      column_ = std::min(column_ + std::max(first, 1), kColumns - 1);
      break;
    case 'J':
      if (first == 2) clear();
      break;
    default:
      break;
  }
}

void CallerTerminal::selectGraphics(const std::vector<int>& numbers) {
  for (const int number : numbers) {
    if (number == 0) {
      pen_ = Cell{};
    } else if (number == 1) {
      pen_.bold = true;
    } else if (number == 22) {
      pen_.bold = false;
    } else if (number >= 30 && number <= 37) {
      pen_.foreground = number - 30;
    } else if (number >= 40 && number <= 47) {
      pen_.background = number - 40;
    }
  }
}

// A byte past the last column goes to the start of the next row, as an ANSI terminal wraps.
void CallerTerminal::put(unsigned char byte) {
  if (column_ == kColumns) {
    column_ = 0;
    lineFeed();
  }
  Cell& cell = cells_[row_][column_++];
  cell = pen_;
  cell.byte = byte;
  lastRowDrawn_ = std::max(lastRowDrawn_, row_);
}

void CallerTerminal::lineFeed() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  std::move(cells_.begin() + 1, cells_.end(), cells_.begin());
  cells_.back().fill(Cell{' ', pen_.foreground, pen_.background, pen_.bold});
  lastRowDrawn_ = std::max(lastRowDrawn_ - 1, -1);
}

std::string CallerTerminal::rows() const {
  const Cell blank;
  std::string out;
  for (int row = 0; row <= lastRowDrawn_; ++row) {
    const auto& cells = cells_[row];
    // A blank cell on black shows as the sysop's terminal shows nothing at all.
    const auto isBlank = [&](const Cell& cell) { return cell.byte == ' ' && cell.background == 0; };
    const auto end = std::find_if_not(cells.rbegin(), cells.rend(), isBlank).base();
    const Cell* pen = &blank;
    bool coloured = false;
    for (auto cell = cells.begin(); cell != end; ++cell) {
      if (!coloured || cell->foreground != pen->foreground || cell->background != pen->background ||
          cell->bold != pen->bold) {
        appendSgr(out, cell->foreground, cell->background, cell->bold);
        pen = &*cell;
        coloured = true;
      }
      out += shownData(std::string_view(reinterpret_cast<const char*>(&cell->byte), 1));
    }
    if (coloured) out += "\x1B[0m";
    out += "\r\n";
  }
  return out;
}

}  // namespace brellnx
