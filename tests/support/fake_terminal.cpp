#include "support/fake_terminal.h"

#include <stdexcept>

#include "common/error.h"

namespace brellnx::test {

FakeTerminal::FakeTerminal(ScreenSize size)
    : cells(size.rows, std::vector<Cell>(size.columns)), size_(size) {}

std::string FakeTerminal::rowText(int r) const {
  std::string text;
  for (const Cell& cell : cells.at(r - 1)) text += cell.glyph;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::vector<std::string> FakeTerminal::drawnRows() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= size_.rows; ++r) {
    if (!rowText(r).empty()) rows.push_back(std::to_string(r) + ": " + rowText(r));
  }
  return rows;
}

void FakeTerminal::clear(ColourPair c) {
  for (auto& cellRow : cells) cellRow.assign(size_.columns, Cell{' ', c});
  row = column = 1;
}

void FakeTerminal::moveCursor(int r, int c) {
  if (r < 1 || r > size_.rows || c < 1 || c > size_.columns) {
    throw std::out_of_range("the cursor moved off the screen, to row " + std::to_string(r) +
                            ", column " + std::to_string(c));
  }
  row = r;
  column = c;
}

void FakeTerminal::put(std::string_view text) {
  texts.emplace_back(text);
  for (const char glyph : text) {
    if (column > size_.columns) {
      column = 1;
      if (row == size_.rows) {
        scroll();
      } else {
        ++row;
      }
    }
    cells.at(row - 1).at(column - 1) = {glyph, colours};
    ++column;
  }
}

void FakeTerminal::endText() {
  if (lineEndFails) throw RunError("cannot end the line");
}

void FakeTerminal::scroll() {
  ++scrolls;
  cells.erase(cells.begin());
  cells.emplace_back(size_.columns, Cell{' ', colours});
  row = size_.rows;
  column = 1;
}

}  // namespace brellnx::test
