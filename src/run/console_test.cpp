#include "run/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "support/errors.h"
#include "support/fake_terminal.h"
#include "support/screen_texts.h"

namespace brellnx::test {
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

  for (const PlacedText& placed : completeRunTexts()) {
    if (placed.row == 16) continue;  // two texts share row 16
    expectText(terminal, placed.row, placed.column, placed.colour, placed.text);
  }
  EXPECT_EQ(terminal.rowText(16).substr(12), kBannerTexts[2].text + kBannerTexts[3].text);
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
      "3: " + kBannerTexts[0].text,
      "5: " + kBannerTexts[1].text,
      "16: " + std::string(12, ' ') + kBannerTexts[2].text,
  };
  EXPECT_EQ(terminal.drawnRows(), expected);
  EXPECT_EQ(screen.row(), 17);
}

// The sizes that the too-small message gives are the real limits: just below the least, the
// banner fails with that message; at the least it is drawn, moved about; at the designed size,
// and only there, every text stands in its place and nothing scrolls.
TEST(Console, TheBannerNeedsTheSizeItsMessageGives) {
  FakeTerminal wide;
  TextScreen wideScreen(wide);
  showBanner(wideScreen);
  const Rows asDesigned = wide.drawnRows();
  const struct {
    int columns, rows;
    bool drawn, designed;
  } cases[] = {
      {57, 19, false, false}, {58, 18, false, false}, {58, 19, true, false},
      {63, 20, true, false},  {64, 19, true, false},  {64, 20, true, true},
  };
  for (const auto& c : cases) {
    const std::string size = std::to_string(c.columns) + " by " + std::to_string(c.rows);
    FakeTerminal terminal({c.rows, c.columns});
    TextScreen screen(terminal);
    const std::string tooSmall =
        "the terminal has " + std::to_string(c.columns) + " columns and " + std::to_string(c.rows) +
        " rows; the banner needs at least 58 columns and 19 rows (64 by 20 to be drawn as "
        "designed); run it in a larger window, or with no terminal, as cron and systemd do";
    EXPECT_EQ(messageOf([&] { showBanner(screen); }), c.drawn ? "" : tooSmall) << size;
    EXPECT_EQ(c.drawn && terminal.drawnRows() == asDesigned && terminal.scrolls == 0, c.designed)
        << size;
  }
}

// What --check asks of the terminal: the banner's own rule, with the same failure, and nothing
// drawn. A terminal that reports no size at all is the default 80 by 25.
TEST(Console, CheckingTheBannerFailsExactlyWhereDrawingItDoes) {
  for (const ScreenSize size : {ScreenSize{19, 57}, ScreenSize{18, 58}, ScreenSize{19, 58},
                                ScreenSize{25, 40}, ScreenSize{1, 80}, ScreenSize{25, 80}}) {
    const std::string label = std::to_string(size.columns) + " by " + std::to_string(size.rows);
    FakeTerminal terminal(size);
    TextScreen screen(terminal);
    const std::string drawing = messageOf([&] { showBanner(screen); });
    EXPECT_EQ(messageOf([&] { checkBannerFits(size); }), drawing) << label;
  }
}

// Notes what was on the screen and whether a key was waited for when the break was
// acknowledged.
class AcknowledgeWatch : public StopCheck {
 public:
  AcknowledgeWatch(const FakeTerminal& terminal, const FakeKeyboard& keyboard)
      : terminal_(terminal), keyboard_(keyboard) {}
  Stop pending() const override { return Stop::kNone; }
  Stop take(Checkpoint) override { return Stop::kNone; }
  void acknowledge() override {
    ++acknowledged;
    shownThen = terminal_.rowText(12) + "|" + terminal_.rowText(13);
    keysWaitedForThen = keyboard_.keysWaitedFor;
  }
  int acknowledged = 0;
  std::string shownThen;
  int keysWaitedForThen = -1;

 private:
  const FakeTerminal& terminal_;
  const FakeKeyboard& keyboard_;
};

TEST(Console, ABreakIsShownAtTheCursorAndWaitsForAKeyWhenSomeoneIsThere) {
  for (const bool someoneThere : {false, true}) {
    FakeTerminal terminal;
    FakeKeyboard keyboard;
    keyboard.someoneThere = someoneThere;
    AcknowledgeWatch stops(terminal, keyboard);
    TextScreen screen(terminal);
    screen.clear();
    screen.placeCursor(12, 1);
    showBreak(screen, keyboard, stops);
    const std::string shown = std::string(kBreakText) + "|" + (someoneThere ? kHitAnyKeyText : "");
    EXPECT_EQ(keyboard.discards, 1);
    EXPECT_EQ(terminal.rowText(12) + "|" + terminal.rowText(13), shown);
    EXPECT_EQ(keyboard.keysWaitedFor, someoneThere ? 1 : 0);
    EXPECT_EQ(stops.acknowledged, 1);
    EXPECT_EQ(stops.shownThen, shown) << "acknowledged once the texts were written";
    EXPECT_EQ(stops.keysWaitedForThen, 0) << "acknowledged before the wait for a key";
  }
}

}  // namespace
}  // namespace brellnx::test
