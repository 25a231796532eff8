#include "run/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "common/stops.h"
#include "run/console.h"
#include "support/fake_terminal.h"

namespace brellnx::test {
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
    std::vector<std::string> drawn;
  } cases[] = {
      {"fits", 26, 15, 2, 26, 3, {"2: " + std::string(25, ' ') + std::string(15, 'x')}},
      {"fills the row exactly",
       13,
       28,
       2,
       13,
       3,
       {"2: " + std::string(12, ' ') + std::string(28, 'x')}},
      {"one too long", 26, 16, 3, 1, 4, {"3: " + std::string(16, 'x')}},
      {"longer than a row, from column 1, wraps",
       1,
       50,
       2,
       1,
       4,
       {"2: " + std::string(40, 'x'), "3: " + std::string(10, 'x')}},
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
    EXPECT_EQ(terminal.drawnRows(), c.drawn) << c.label;
    EXPECT_EQ(screen.row(), c.rowAfterEnd) << c.label;
    EXPECT_EQ(screen.column(), 1) << c.label;
  }
}

// On 55 columns the banner's first text, 31 long at column 26, is one column too long for its
// row and stands at column 1 of row 3; the maker's line below it moves down a row too, and the
// banner fails at the first text that cannot be placed (column 58).
TEST(TextScreen, OnFiftyFiveColumnsTheBannersFirstTextMovesToColumnOneOfTheNextRow) {
  FakeTerminal terminal({25, 55});
  TextScreen screen(terminal);
  EXPECT_THROW(showBanner(screen), RunError);
  const std::vector<std::string> drawn = {
      "3: Brellonix   (v 1.0)    08-23-93",
      "5: By:  Tarnel Soft     (555) 555-0142 BBS",
      "16:             Keep your callers up to date",
      "17:  with the latest scores.",
      "18:             Questions or ideas? Call the board above.",
  };
  EXPECT_EQ(terminal.drawnRows(), drawn);
}

// The last column and the last row: a text that ends in the last column leaves the cursor
// there (the terminal's own stays in that column, never past it), and the next text, which has
// no room left on the bottom row, scrolls the screen and starts at column 1 of the new row.
TEST(TextScreen, ATextEndingInTheLastColumnOfTheLastRowScrollsForTheNext) {
  FakeTerminal terminal({5, 20});
  TextScreen screen(terminal);
  screen.clear();
  screen.placeCursor(5, 15);
  screen.writeText("edge!!");
  EXPECT_EQ(terminal.at(5, 20).glyph, '!');
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 21);
  screen.writeText("");
  EXPECT_EQ(terminal.column, 20) << "an empty text leaves the cursor in the last column";
  screen.writeText("next");
  EXPECT_EQ(terminal.scrolls, 1);
  EXPECT_EQ(terminal.drawnRows(), (std::vector<std::string>{"4:               edge!!", "5: next"}));
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 5);
  screen.placeCursor(1, 1);
  screen.writeText(std::string(20, 'y'));
  screen.finish();
  EXPECT_EQ(terminal.row, 1);
  EXPECT_EQ(terminal.column, 20) << "the cursor stays in the last column";
}

// A text longer than the rows left below it scrolls the screen as the terminal wraps it, and
// the cursor stays on the last row.
TEST(TextScreen, ATextRunningPastTheLastRowLeavesTheCursorOnIt) {
  FakeTerminal terminal({5, 20});
  TextScreen screen(terminal);
  screen.clear();
  screen.placeCursor(5, 1);
  screen.writeText(std::string(30, 'z'));
  EXPECT_EQ(terminal.scrolls, 1);
  EXPECT_EQ(screen.row(), 5);
  EXPECT_EQ(screen.column(), 11);
  screen.writeText("!");
  EXPECT_EQ(terminal.at(5, 11).glyph, '!');
}

// A line end that fails leaves the cursor after the text, where the text ended: the end of
// the run shows it there, not on a row below that nothing moved to.
TEST(TextScreen, AfterAFailedLineEndTheCursorEndsAfterTheText) {
  FakeTerminal terminal;
  TextScreen screen(terminal);
  screen.clear();
  screen.placeCursor(10, 30);
  screen.writeText("Generating MONO Screen.");
  terminal.lineEndFails = true;
  EXPECT_THROW(screen.endLine(), RunError);
  screen.finish();
  EXPECT_EQ(terminal.row, 10);
  EXPECT_EQ(terminal.column, 53);
  EXPECT_TRUE(terminal.cursorVisible);
}

// A stop asked for at every check.
class AlwaysStop : public StopCheck {
 public:
  Stop pending() const override { return Stop::kBreak; }
  Stop take(Checkpoint) override { return Stop::kBreak; }
  void acknowledge() override {}
};

// A break at the run's very first check comes before the banner has cleared or drawn
// anything: "*Break*" stands at row 1, column 1, and the request for a key below it.
TEST(TextScreen, ABreakBeforeAnythingIsDrawnShowsAtRowOneColumnOne) {
  FakeTerminal terminal;
  FakeKeyboard keyboard;
  keyboard.someoneThere = true;
  AlwaysStop stops;
  TextScreen screen(terminal);
  showBreak(screen, keyboard, stops);
  screen.finish();
  EXPECT_EQ(terminal.drawnRows(),
            (std::vector<std::string>{"1: *Break*", "2: Hit any key to return to system"}));
  EXPECT_EQ(keyboard.keysWaitedFor, 1);
  EXPECT_EQ(terminal.row, 3);
  EXPECT_EQ(terminal.column, 1);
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
}  // namespace brellnx::test
