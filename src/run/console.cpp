#include "run/console.h"

#include <string>
#include <string_view>

#include "common/maker.h"

namespace brellnx {
namespace {

struct PlacedText {
  int row;
  int column;
  PcColour colour;
  std::string_view text;
};

void draw(TextScreen& screen, const PlacedText& placed) {
  screen.setColours({placed.colour, kBlack});
  screen.placeCursor(placed.row, placed.column);
  screen.writeText(placed.text);
  screen.endLine();
}

}  // namespace

void showBanner(TextScreen& screen) {
  const std::string maker = std::string("By:  Tarnel Soft     ") + kMakerTelephone + " BBS";
  const PlacedText banner[] = {
      {2, 26, kBrightWhite, "Brellonix   (v 1.0)    08-23-93"},
      {4, 22, kBrightWhite, maker},
      // Texts 3 and 4 read as one sentence in two colours.
      {16, 13, kLightMagenta, "Keep your callers up to date"},
      {16, 41, kLightGreen, " with the latest scores."},
      {18, 13, kBrightWhite, "Questions or ideas? Call the board above."},
      {19, 58, kLightCyan, "Thanks!"},
  };
  screen.clear();
  for (const PlacedText& text : banner) draw(screen, text);
}

void showProgress(TextScreen& screen, ScreenKind screenKind) {
  if (screenKind == ScreenKind::kMono) {
    draw(screen, {10, 30, kWhite, "Generating MONO Screen."});
  } else {
    draw(screen, {11, 30, kLightBlue, "Generating ANSI Screen."});
  }
}

void showBreak(TextScreen& screen, Keyboard& keyboard, BreakCheck& breaks) {
  keyboard.discardTypeAhead();
  screen.writeText("*Break*");
  screen.endLine();
  const bool attended = keyboard.attended();
  if (attended) {
    screen.writeText("Hit any key to return to system");
    screen.endLine();
  }
  breaks.acknowledge();
  if (attended) keyboard.waitForKey();
}

}  // namespace brellnx
