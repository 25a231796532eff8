#include "run/console.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "common/error.h"
#include "common/maker.h"
#include "common/messages.h"

namespace brellnx {
namespace {

struct PlacedText {
  int row;
  int column;
  PcColour colour;
  std::string_view text;
};

bool placeable(const PlacedText& placed, ScreenSize size) {
  return placed.row <= size.rows && placed.column <= size.columns;
}

// What a terminal too small for the banner is told, with the sizes worked out from the texts
// themselves: the least in which every text can be placed (a text too long for its row moves
// down a row, and one on the last row scrolls the screen), and the least in which each stands
// where it belongs, ending within its row, with the line end after the last text inside the
// screen.
std::string tooSmall(std::span<const PlacedText> banner, ScreenSize size) {
  ScreenSize least{0, 0}, designed{0, 0};
  for (const PlacedText& placed : banner) {
    least.rows = std::max(least.rows, placed.row);
    least.columns = std::max(least.columns, placed.column);
    designed.rows = std::max(designed.rows, placed.row + 1);
    designed.columns =
        std::max(designed.columns, placed.column - 1 + static_cast<int>(placed.text.size()));
  }
  return terminalTooSmall(size.columns, size.rows, least.columns, least.rows, designed.columns,
                          designed.rows);
}

void draw(TextScreen& screen, const PlacedText& placed) {
  screen.setColours({placed.colour, kBlack});
  screen.placeCursor(placed.row, placed.column);
  screen.writeText(placed.text);
  screen.endLine();
}

const std::string kMaker = std::string("By:  Tarnel Soft     ") + kMakerTelephone + " BBS";

const PlacedText kBanner[] = {
    {2, 26, kBrightWhite, "Brellonix   (v 1.0)    08-23-93"},
    {4, 22, kBrightWhite, kMaker},
    // Texts 3 and 4 read as one sentence in two colours.
    {16, 13, kLightMagenta, "Keep your callers up to date"},
    {16, 41, kLightGreen, " with the latest scores."},
    {18, 13, kBrightWhite, "Questions or ideas? Call the board above."},
    {19, 58, kLightCyan, "Thanks!"},
};

// The one rule for a screen too small for the banner: the failure comes at the first text
// that cannot be placed on it.
void refuseUnplaceable(const PlacedText& text, ScreenSize size) {
  if (!placeable(text, size)) throw RunError(tooSmall(kBanner, size));
}

}  // namespace

void showBanner(TextScreen& screen) {
  screen.clear();
  for (const PlacedText& text : kBanner) {
    refuseUnplaceable(text, screen.size());
    draw(screen, text);
  }
}

void checkBannerFits(ScreenSize size) {
  for (const PlacedText& text : kBanner) refuseUnplaceable(text, size);
}

void showProgress(TextScreen& screen, ScreenKind screenKind) {
  if (screenKind == ScreenKind::kMono) {
    draw(screen, {10, 30, kWhite, "Generating MONO Screen."});
  } else {
    draw(screen, {11, 30, kLightBlue, "Generating ANSI Screen."});
  }
}

void showBreak(TextScreen& screen, Keyboard& keyboard, StopCheck& stops) {
  keyboard.discardTypeAhead();
  screen.writeText("*Break*");
  screen.endLine();
  const bool attended = keyboard.attended();
  if (attended) {
    screen.writeText("Hit any key to return to system");
    screen.endLine();
  }
  stops.acknowledge();
  if (attended) keyboard.waitForKey();
}

}  // namespace brellnx
