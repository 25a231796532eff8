#include "run/text_screen.h"

#include <algorithm>
#include <string>

#include "common/error.h"
#include "common/messages.h"

namespace brellnx {

TextScreen::TextScreen(Terminal& terminal) : terminal_(terminal), size_(terminal.size()) {
  terminal_.setCursorVisible(false);
}

TextScreen::~TextScreen() {
  if (!finished_) finish();
}

void TextScreen::clear() {
  terminal_.clear(colours_);
  row_ = column_ = 1;
}

void TextScreen::setColours(ColourPair colours) {
  colours_ = colours;
  terminal_.setColours(colours);
}

void TextScreen::placeCursor(int row, int column) {
  if (row < 1 || row > size_.rows || column < 1 || column > size_.columns) {
    throw RunError(cursorOutside(row, column, size_.rows, size_.columns));
  }
  row_ = row;
  column_ = column;
  terminal_.moveCursor(row, column);
}

void TextScreen::nextRow() {
  column_ = 1;
  if (row_ == size_.rows) {
    terminal_.scroll();
  } else {
    terminal_.moveCursor(++row_, 1);
  }
}

void TextScreen::writeText(std::string_view text) {
  const auto length = static_cast<int>(text.size());
  if (length > size_.columns - column_ + 1 && column_ != 1) nextRow();
  // The terminal's cursor may have moved without us (the echo of a Ctrl-C typed meanwhile);
  // the text goes where the model says.
  terminal_.moveCursor(row_, std::min(column_, size_.columns));
  terminal_.put(text);
  // A text longer than a whole row runs on into the rows below, as the terminal wraps it.
  const int end = column_ - 1 + length;
  if (end > 0) {
    row_ = std::min(size_.rows, row_ + (end - 1) / size_.columns);
    column_ = (end - 1) % size_.columns + 2;
  }
}

void TextScreen::endLine() {
  terminal_.endText();
  nextRow();
}

void TextScreen::finish() {
  finished_ = true;
  terminal_.moveCursor(row_, std::min(column_, size_.columns));
  terminal_.resetColours();
  terminal_.setCursorVisible(true);
}

}  // namespace brellnx
