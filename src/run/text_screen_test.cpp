#include "run/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "common/run_error.h"
#include "support/fake_terminal.h"

namespace brellnx {
namespace {

TEST(TextScreen, WritesAtTheCursorInTheCurrentColoursAndLeavesTheRowAlone) {
  FakeTerminal terminal;
  TextScreen screen(terminal);
  EXPECT_FALSE(terminal.cursorVisible) << "the cursor is hidden while the run lasts";
  screen.clear();
  screen.placeCursor(3, 1);
  screen.writeText("0123456789");
  screen.setColours({kLightCyan, kBlack});
  screen.placeCursor(3, 4);
  screen.writeText("abc");
  screen.endLine();
  EXPECT_EQ(terminal.rowText(3), "012abc6789");
  EXPECT_EQ(terminal.at(3, 4).colours.foreground, kLightCyan);
  EXPECT_EQ(terminal.at(3, 3).colours.foreground, kWhite);
  EXPECT_EQ(terminal.at(3, 7).colours.foreground, kWhite);
  EXPECT_EQ(screen.row(), 4);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, ATextLongerThanTheRoomLeftMovesToTheNextRow) {
  const struct {
    const char* label;
    int column;
    int length;
    int drawnRow;  // where the text starts
    int drawnColumn;
    int rowAfterEnd;  // the cursor row after endLine
  } cases[] = {
      {"fits", 26, 15, 2, 26, 3},
      {"fills the row exactly", 13, 28, 2, 13, 3},
      {"one too long", 26, 16, 3, 1, 4},
      {"longer than a row, from column 1, wraps", 1, 50, 2, 1, 4},
  };
  for (const auto& c : cases) {
    FakeTerminal terminal({25, 40});
    TextScreen screen(terminal);
    screen.clear();
    screen.placeCursor(2, c.column);
    screen.writeText(std::string(c.length, 'x'));
    screen.endLine();
    EXPECT_EQ(terminal.at(c.drawnRow, c.drawnColumn).glyph, 'x') << c.label;
    if (c.drawnColumn > 1) {
      EXPECT_EQ(terminal.at(c.drawnRow, c.drawnColumn - 1).glyph, ' ') << c.label;
    }
    EXPECT_EQ(screen.row(), c.rowAfterEnd) << c.label;
    EXPECT_EQ(screen.column(), 1) << c.label;
  }
}

TEST(TextScreen, PlacingTheCursorOutsideTheScreenRaises) {
  FakeTerminal terminal({25, 40});
  TextScreen screen(terminal);
  for (const auto& [row, column] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 41}}) {
    EXPECT_THROW(screen.placeCursor(row, column), RunError) << row << ", " << column;
  }
  EXPECT_NO_THROW(screen.placeCursor(25, 40));
}

TEST(TextScreen, EndingTheLastRowScrolls) {
  FakeTerminal terminal({5, 20});
  TextScreen screen(terminal);
  screen.clear();
  screen.placeCursor(5, 3);
  screen.writeText("bottom");
  screen.endLine();
  EXPECT_EQ(terminal.scrolls, 1);
  EXPECT_EQ(terminal.rowText(4), "  bottom");
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, FinishShowsTheCursorWhereTheModelHasItAndResetsColours) {
  FakeTerminal terminal;
  TextScreen screen(terminal);
  screen.placeCursor(11, 30);
  screen.writeText("text");
  screen.endLine();
  screen.finish();
  EXPECT_TRUE(terminal.cursorVisible);
  EXPECT_TRUE(terminal.coloursReset);
  EXPECT_EQ(terminal.row, 12);
  EXPECT_EQ(terminal.column, 1);
}

}  // namespace
}  // namespace brellnx
