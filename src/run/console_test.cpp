#include "run/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_error.h"
#include "support/fake_terminal.h"

namespace brellnx {
namespace {

using Rows = std::vector<std::string>;

void expectText(const FakeTerminal& terminal, int row, int column, PcColour colour,
                const std::string& text) {
  EXPECT_EQ(terminal.rowText(row).substr(column - 1), text) << "row " << row;
  for (int c = column; c < column + static_cast<int>(text.size()); ++c) {
    EXPECT_EQ(terminal.at(row, c).colours.foreground, colour) << "row " << row << ", col " << c;
    EXPECT_EQ(terminal.at(row, c).colours.background, kBlack) << "row " << row << ", col " << c;
  }
}

TEST(Console, TheBannerAndBothProgressMessagesStandWhereTheyBelong) {
  FakeTerminal terminal;
  TextScreen screen(terminal);
  showBanner(screen);
  EXPECT_EQ(screen.row(), 20) << "below the last banner text";
  showProgress(screen, ScreenKind::kMono);
  showProgress(screen, ScreenKind::kAnsi);

  expectText(terminal, 2, 26, kBrightWhite, "Brellonix   (v 1.0)    08-23-93");
  expectText(terminal, 4, 22, kBrightWhite, "By:  Tarnel Soft     (555) 555-0142 BBS");
  expectText(terminal, 10, 30, kWhite, "Generating MONO Screen.");
  expectText(terminal, 11, 30, kLightBlue, "Generating ANSI Screen.");
  expectText(terminal, 18, 13, kBrightWhite, "Questions or ideas? Call the board above.");
  expectText(terminal, 19, 58, kLightCyan, "Thanks!");
  EXPECT_EQ(terminal.rowText(16).substr(12),
            "Keep your callers up to date with the latest scores.");
  EXPECT_EQ(terminal.at(16, 40).colours.foreground, kLightMagenta);
  EXPECT_EQ(terminal.at(16, 41).colours.foreground, kLightGreen);
  EXPECT_EQ(terminal.drawnRows().size(), 7u) << "nothing else on the screen";
  EXPECT_EQ(terminal.at(1, 1).colours.foreground, kWhite) << "cleared in 7 on 0";
  EXPECT_EQ(screen.row(), 12);
  EXPECT_EQ(screen.column(), 1);
}

TEST(Console, OnFortyColumnsTheBannerStopsAtTheFourthText) {
  FakeTerminal terminal({25, 40});
  TextScreen screen(terminal);
  EXPECT_THROW(showBanner(screen), RunError);
  const Rows expected = {
      "3: Brellonix   (v 1.0)    08-23-93",
      "5: By:  Tarnel Soft     (555) 555-0142 BBS",
      "16:             Keep your callers up to date",
  };
  EXPECT_EQ(terminal.drawnRows(), expected);
  EXPECT_EQ(screen.row(), 17);
}

TEST(Console, ABreakIsShownAtTheCursorAndWaitsForAKeyWhenSomeoneIsThere) {
  for (const bool someoneThere : {false, true}) {
    FakeTerminal terminal;
    FakeKeyboard keyboard;
    keyboard.someoneThere = someoneThere;
    TextScreen screen(terminal);
    screen.clear();
    screen.placeCursor(12, 1);
    showBreak(screen, keyboard);
    EXPECT_EQ(keyboard.discards, 1);
    EXPECT_EQ(terminal.rowText(12), "*Break*");
    EXPECT_EQ(terminal.rowText(13), someoneThere ? "Hit any key to return to system" : "");
    EXPECT_EQ(keyboard.keysWaitedFor, someoneThere ? 1 : 0);
  }
}

}  // namespace
}  // namespace brellnx
