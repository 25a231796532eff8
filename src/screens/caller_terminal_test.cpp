#include "screens/caller_terminal.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>

#include "common/terminal_text.h"

namespace brellnx::test {
namespace {

// A piece views its bytes, so the tests' own texts are kept here for the whole test binary.
std::string_view kept(std::string bytes) {
  static std::deque<std::string> texts;
  return texts.emplace_back(std::move(bytes));
}

AnsiPiece sequence(std::string bytes) {
  return {AnsiPiece::Kind::kSequence, kept(std::move(bytes))};
}
AnsiPiece text(std::string bytes) { return {AnsiPiece::Kind::kText, kept(std::move(bytes))}; }

// The SGR that the rows give for white on black, plain: where nothing set another colour.
constexpr char kPlain[] = "\x1B[0;37;40m";
constexpr char kEnd[] = "\x1B[0m\r\n";

std::string drawn(const std::vector<AnsiLine>& lines) {
  CallerTerminal terminal;
  terminal.draw(lines);
  return terminal.rows();
}

TEST(CallerTerminal, ActsOnTheScreensOwnSequences) {
  struct Case {
    const char* label;
    std::vector<AnsiLine> lines;
    std::string rows;
  };
  const Case cases[] = {
      {"text, then CR LF to the next row",
       {{text("ab")}, {text("c")}},
       std::string(kPlain) + "ab" + kEnd + kPlain + "c" + kEnd},
      {"colours and bold",
       {{sequence("\x1B[1;33m"), text("Y"), sequence("\x1B[0;36m"), text("c")}},
       std::string("\x1B[0;1;33;40mY\x1B[0;36;40mc") + kEnd},
      {"a background", {{sequence("\x1B[44m"), text(" ")}}, std::string("\x1B[0;37;44m ") + kEnd},
      {"the cursor to a row, one column in",
       {{sequence("\x1B[3H"), text(" x")}},
       std::string("\r\n\r\n") + kPlain + " x" + kEnd},
      {"the cursor forward", {{sequence("\x1B[1C"), text("x")}}, std::string(kPlain) + " x" + kEnd},
      {"the clear homes the cursor",
       {{text("old"), sequence("\x1B[2J"), text("new")}},
       std::string(kPlain) + "new" + kEnd},
      {"a row to column 80, and a byte past it on the next",
       {{text(std::string(80, 'a') + "b")}},
       std::string(kPlain) + std::string(80, 'a') + kEnd + kPlain + "b" + kEnd},
  };
  for (const Case& c : cases) EXPECT_EQ(drawn(c.lines), c.rows) << c.label;
}

TEST(CallerTerminal, DrawsTheDatasControlBytesAndNeverActsOnThem) {
  setTerminalCharacters({});  // caret escapes
  // A team's name that would clear a terminal, move its cursor and retitle it.
  EXPECT_EQ(drawn({{sequence("\x1B[1;33m"), text("\x1B[2J\x1B[5H\x1B]0;X\x07")}}),
            std::string("\x1B[0;1;33;40m^[[2J^[[5H^[]0;X^G") + kEnd);
}

TEST(CallerTerminal, ScrollsUpAtTheLastRow) {
  std::vector<AnsiLine> lines;
  for (int row = 1; row <= 26; ++row) lines.push_back({text(std::to_string(row))});
  const std::string rows = drawn(lines);
  // The line ends after lines 25 and 26 each scroll the screen up a row.
  EXPECT_EQ(rows.substr(0, rows.find('\n') + 1), std::string(kPlain) + "3" + kEnd);
  EXPECT_NE(rows.find(std::string(kPlain) + "26" + kEnd), std::string::npos);
}

}  // namespace
}  // namespace brellnx::test
