/*
 * Checks the grid that a terminal holds after it has taken a run of bytes. A test hands its bytes
 * to drawn(), which feeds a new terminal and returns the output of rows(); texts() then reduces
 * that output to plain text by row, or coloursAt() picks out the colours of one cell. Tables of
 * cases go through expectScreens(), which compares the whole screen. The expected strings depend
 * on the character set chosen with setTerminalCharacters(), so drawn() sets it first, and a test
 * that builds its own terminal does the same.
 */
#include "screens/caller_terminal.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/terminal_text.h"

namespace brellnx::test {
namespace {

// The SGR that the rows give for white on black, plain: where nothing set another colour.
constexpr char kPlain[] = "\x1B[0;37;40m";
constexpr char kEnd[] = "\x1B[0m\r\n";

// A new terminal for each call, so the cursor, pen and half-taken sequences of one case can't
// reach the next.
std::string drawn(std::string_view bytes) {
  setTerminalCharacters({});  // caret escapes
  CallerTerminal terminal;
  terminal.receive(bytes);
  return terminal.rows();
}

// The text of each of the 25 rows, its colours left out and its trailing blanks removed.
std::vector<std::string> texts(const std::string& rows) {
  // One row is open from the start, and each CR LF closes it and opens another, so the 25th leaves
  // an empty 26th that is dropped at the end.
  std::vector<std::string> found(1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == '\x1B') {
      // Lands on the final 'm', which the loop's own step then passes. This needs each escape in
      // the rows to be an SGR sequence.
      i = rows.find('m', i);
    } else if (rows.compare(i, 2, "\r\n") == 0) {
      // In a row of blanks nothing is found, and npos + 1 wraps to 0, so the whole row is erased.
      // For "ab" and 78 blanks the last match is at 1 and the erase starts at 2.
      found.back().erase(found.back().find_last_not_of(' ') + 1);
      found.emplace_back();
      ++i;
    } else {
      found.back() += rows[i];
    }
  }
  found.pop_back();
  return found;
}

// The first rows as given, the others empty.
std::vector<std::string> screenOf(std::vector<std::string> rows) {
  // Pads to the full 25 rows, so a comparison also fails when something is drawn below the rows
  // that a case lists.
  rows.resize(CallerTerminal::kRows);
  return rows;
}

// Rows given by their numbers (from 1), the others empty.
std::vector<std::string> rowsAt(std::initializer_list<std::pair<int, std::string>> rows) {
  std::vector<std::string> screen(CallerTerminal::kRows);
  // at() throws for a row number outside 1 to 25, where [] would write out of bounds.
  for (const auto& [row, text] : rows) screen.at(row - 1) = text;
  return screen;
}

// The SGR sequence that the rows give for the cell at `row` and `column`, from 1; for rows of
// single-byte glyphs only.
std::string coloursAt(const std::string& rows, int row, int column) {
  std::size_t at = 0;
  for (int r = 1; r < row; ++r) at = rows.find("\r\n", at) + 2;
  std::string colours;
  for (int c = 0; c < column; ++c) {
    // The rows carry an SGR sequence only at column 1 and where the colours change, so the last
    // one passed holds for the cells after it. The loop runs before the cell's own byte is stepped
    // over, so a change right at the wanted cell counts.
    while (rows[at] == '\x1B') {
      const std::size_t end = rows.find('m', at) + 1;
      colours = rows.substr(at, end - at);
      at = end;
    }
    ++at;
  }
  return colours;
}

struct Case {
  const char* label;
  std::string bytes;
  std::vector<std::string> rows;  // the first rows' texts
};

void expectScreens(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(texts(drawn(c.bytes)), screenOf(c.rows)) << c.label;
}

TEST(CallerTerminal, DrawsEveryCellOfTheGridInItsColours) {
  std::string blank;
  for (int row = 0; row < CallerTerminal::kRows; ++row)
    blank += kPlain + std::string(80, ' ') + kEnd;
  EXPECT_EQ(drawn(""), blank) << "black where nothing is drawn, empty rows included";
  std::string blue;
  for (int row = 0; row < CallerTerminal::kRows; ++row) {
    blue += "\x1B[0;37;44m" + std::string(80, ' ') + kEnd;
  }
  // The pen must be blue before the clear, since erase() fills with the pen's colours at that
  // moment.
  EXPECT_EQ(drawn("\x1B[44m\x1B[2J"), blue) << "a clear blanks every cell in the pen's colours";
  // Two cells in plain white, one in bold yellow and 77 blanks make the 80 columns; the blanks
  // return to plain because the constructor erased them with the first pen.
  const std::string row =
      std::string(kPlain) + "ab\x1B[0;1;33;40mc" + kPlain + std::string(77, ' ') + kEnd;
  EXPECT_EQ(drawn("ab\x1B[1;33mc").substr(0, row.size()), row)
      << "one SGR where the colours change";
}

TEST(CallerTerminal, ActsOnTheControlBytesAsACallersPcDoes) {
  // For the TAB past column 73, column_ is 75, the next stop would be 80 and the limit makes it
  // 79, so four blanks stand before the y. The BEL case is split into two literals because a hex
  // escape would take the "b" after it as another digit.
  expectScreens({
      {"CR LF: the next row's column 1", "ab\r\nc", {"ab", "c"}},
      {"LF alone: one row down in the same column", "ab\ncd", {"ab", "  cd"}},
      {"CR: column 1, over what is there", "abc\rX", {"Xbc"}},
      {"TAB: the next of a stop every 8 columns", "a\tb\tc", {"a       b       c"}},
      {"TAB: the cells that it passes keep what they hold", "abcdefghij\r\tX", {"abcdefghXj"}},
      {"TAB past column 73: column 80",
       std::string(75, 'x') + "\ty",
       {std::string(75, 'x') + "    y"}},
      {"BS: one column back", "ab\bc", {"ac"}},
      {"BS in column 1 stays there", "\b\bx", {"x"}},
      {"BEL draws nothing",
       "a\x07"
       "b",
       {"ab"}},
      {"any other control byte, and DEL, is the PC's glyph", "\x01\x0B\x0C\x7F", {"^A^K^L^?"}},
  });
}

// A byte drawn in column 80 moves the cursor on at once, as the PC's teletype output does.
TEST(CallerTerminal, WrapsAtOnceInColumn80) {
  const std::string row(80, 'a');
  // After 80 bytes the cursor is already in row 2, so CR LF takes it to row 3 and row 2 stays
  // empty. In the last case the scroll moves the x from row 25 to 24 and pushes "top" off the
  // grid.
  expectScreens({
      {"a byte past column 80", row + "b", {row, "b"}},
      {"CR LF after column 80 leaves an empty row", row + "\r\nb", {row, "", "b"}},
      {"BS after column 80 stays in column 1 of the next row", row + "\bb", {row, "b"}},
      {"column 80 of row 25 scrolls the screen up", "top\r\n\x1B[25;80Hx",
       rowsAt({{24, std::string(79, ' ') + "x"}})},
  });
}

TEST(CallerTerminal, ActsOnTheAnsiSequences) {
  // In the "up and down" case each glyph also moves the cursor a column on: x is drawn in row 4,
  // column 1, y in row 2, column 2, and z, stopped at the top edge, in row 1, column 3. The erases
  // up to the cursor include its own cell, so with the cursor on the "e" of "def" only the "f" is
  // left.
  expectScreens({
      {"the cursor to a row and a column", "\x1B[3;5Hx", {"", "", "    x"}},
      {"the cursor to a row, column 1 by default", "ab\x1B[2Hx", {"ab", "x"}},
      {"HVP as CUP", "\x1B[2;2fx", {"", " x"}},
      {"CUP past the edges stops at them", "\x1B[0;99Hx\x1B[99;0Hy",
       rowsAt({{1, std::string(79, ' ') + "x"}, {25, "y"}})},
      {"forward", "\x1B[1Cx\x1B[Cy\x1B[3Cz", {" x y   z"}},
      {"forward stops in column 80", "\x1B[200Cx", {std::string(79, ' ') + "x"}},
      {"back", "abcd\x1B[2Dx\x1B[9Dy", {"ybxd"}},
      {"up and down", "\x1B[3Bx\x1B[2Ay\x1B[9Az", {"  z", " y", "", "x"}},
      {"next and previous line", "ab\x1B[2Ex\x1B[Fy", {"ab", "y", "x"}},
      {"to a column, and to a row", "ab\x1B[10Gx\x1B[3dy", {"ab       x", "", "          y"}},
      {"save and restore the cursor", "ab\x1B[s\x1B[5;5Hx\x1B[uc", {"abc", "", "", "", "    x"}},
      {"erase display: all, and home", "abc\r\ndef\x1B[2Jx", {"x"}},
      {"erase display: from the cursor", "abc\r\ndef\x1B[1;2H\x1B[J", {"a"}},
      {"erase display: to the cursor", "abc\r\ndef\x1B[2;2H\x1B[1J", {"", "  f"}},
      {"erase line: from the cursor", "abcdef\x1B[1;3H\x1B[K", {"ab"}},
      {"erase line: to the cursor", "abcdef\x1B[1;3H\x1B[1K", {"   def"}},
      {"erase line: all of it", "abc\r\ndef\x1B[2K", {"abc"}},
  });
}

TEST(CallerTerminal, TakesEverySequenceWholeAndIgnoresTheOthers) {
  // Text on both sides of a sequence shows where it ends: a byte too few taken would be drawn, a
  // byte too many would be missing. After CAN the "C" is plain text and is drawn. The CR inside a
  // sequence acts at once, so 2C then counts from column 1 and the x lands in column 3.
  expectScreens({
      {"a private parameter", "a\x1B[?25lb\x1B[=7hc", {"abc"}},
      {"an intermediate byte", "a\x1B[1 qb", {"ab"}},
      {"a sub-parameter", "a\x1B[38:5:1mb", {"ab"}},
      {"an unknown final byte", "a\x1B[5nb", {"ab"}},
      {"an escape sequence",
       "a\x1B(Bb\x1B"
       "7c\x1B"
       "cd",
       {"abcd"}},
      {"a control string that BEL ends",
       "a\x1B]0;title\x07"
       "b",
       {"ab"}},
      {"a control string that ST ends", "a\x1BP1;2|x\x1B\\b", {"ab"}},
      {"CAN cancels a sequence",
       "a\x1B[1\x18"
       "Cb",
       {"aCb"}},
      {"ESC starts a new one", "a\x1B[5\x1B[1Cb", {"a b"}},
      {"a control byte inside acts", "ab\x1B[\r2Cx", {"abx"}},
      {"a byte above 127 ends one and is drawn", "a\x1B[1\xCD", {"a\xCD"}},
  });
}

TEST(CallerTerminal, SelectsGraphicRenditions) {
  // Expected sequences begin with 0 and list bold, blink and reverse before the colours, the order
  // in which sgrOf() writes them. ESC [m has one empty parameter, which is 0 and so resets the
  // pen.
  const struct {
    const char* bytes;
    const char* colours;
  } cases[] = {
      {"\x1B[1;33mx", "\x1B[0;1;33;40m"},   {"\x1B[44mx", "\x1B[0;37;44m"},
      {"\x1B[5;7mx", "\x1B[0;5;7;37;40m"},  {"\x1B[1;5;7m\x1B[22;25;27mx", kPlain},
      {"\x1B[31;41m\x1B[39;49mx", kPlain},  {"\x1B[1;31;41m\x1B[mx", kPlain},
      {"\x1B[0;1;36mx", "\x1B[0;1;36;40m"},
  };
  for (const auto& c : cases) EXPECT_EQ(coloursAt(drawn(c.bytes), 1, 1), c.colours) << c.bytes;
}

TEST(CallerTerminal, TakesASequenceThatOneCallStartsAndTheNextEnds) {
  setTerminalCharacters({});
  CallerTerminal terminal;
  // The cut falls inside the number 31: the 3 must survive in parameters_ until the next call
  // makes it 3 * 10 + 1.
  terminal.receive("\x1B[1;3");
  terminal.receive("1mR");
  EXPECT_EQ(coloursAt(terminal.rows(), 1, 1), "\x1B[0;1;31;40m");
}

TEST(CallerTerminal, DrawsEachLineWithTheLineEndOfTheFile) {
  setTerminalCharacters({});
  CallerTerminal terminal;
  // The "b" lands in column 2 only if the CR after "a" took the cursor back to column 1 before the
  // move forward.
  terminal.draw({"a", "\x1B[1Cb"});
  EXPECT_EQ(texts(terminal.rows()), screenOf({"a", " b"}));
}

TEST(CallerTerminal, ScrollsUpAtTheLastRow) {
  std::string lines;
  for (int row = 1; row <= 26; ++row) lines += std::to_string(row) + "\r\n";
  // The line ends after lines 25 and 26 each scroll the screen up a row.
  const std::vector<std::string> rows = texts(drawn(lines));
  EXPECT_EQ(rows.front(), "3");
  EXPECT_EQ(rows[22], "25");
  EXPECT_EQ(rows[23], "26");
  EXPECT_EQ(rows[24], "");
}

// The data acts on the caller's terminal, and nothing of it but the grid's text reaches the
// sysop's: every escape in the rows is one of their own SGR sequences, or the reset that ends a
// row.
TEST(CallerTerminal, SendsTheSysopsTerminalOnlyTheGridsColoursAndText) {
  // The title is dropped up to its BEL and ESC c is ignored. Byte 0x9B starts no sequence here,
  // though it is CSI among the 8-bit controls, so it is drawn as a glyph and the "2J" after it is
  // plain text.
  std::string rows = drawn(
      "\x1B]0;PWNED\x07\x1B[2J\x1B[5HEvil\x1B"
      "c\x01\x9B"
      "2J");
  EXPECT_EQ(texts(rows), screenOf({"", "", "", "", "Evil^AM-^[2J"}));
  // Each pass erases the sequence it has checked, so the next search starts from the same position
  // and the loop leaves only text and line ends.
  for (std::size_t at = rows.find('\x1B'); at != std::string::npos; at = rows.find('\x1B', at)) {
    EXPECT_TRUE(rows.compare(at, 4, "\x1B[0;") == 0 || rows.compare(at, 4, "\x1B[0m") == 0)
        << rows.substr(at, 12);
    EXPECT_NE(rows.find('m', at), std::string::npos);
    rows.erase(at, rows.find('m', at) + 1 - at);
  }
  // With the SGR sequences gone, a control byte of the data that had passed through raw would
  // still be in the rows.
  EXPECT_EQ(rows.find_first_of("\x01\x07\x9B"), std::string::npos);
}

}  // namespace
}  // namespace brellnx::test
