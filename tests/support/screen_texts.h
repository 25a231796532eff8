#ifndef BRELLNX_TESTS_SUPPORT_SCREEN_TEXTS_H_
#define BRELLNX_TESTS_SUPPORT_SCREEN_TEXTS_H_

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace brellnx::test {

// A console text where the run draws it: row and column from 1, in a PC colour on black.
struct PlacedText {
  int row;
  int column;
  PcColour colour;
  std::string text;
};

// The banner's six texts, in the order they are drawn. Inline, so that a test's own constants
// made from them are made after them.
inline const std::vector<PlacedText> kBannerTexts = {
    {2, 26, kBrightWhite, "Brellonix   (v 1.0)    08-23-93"},
    {4, 22, kBrightWhite, "By:  Tarnel Soft     (555) 555-0142 BBS"},
    {16, 13, kLightMagenta, "Keep your callers up to date"},
    {16, 41, kLightGreen, " with the latest scores."},
    {18, 13, kBrightWhite, "Questions or ideas? Call the board above."},
    {19, 58, kLightCyan, "Thanks!"},
};
inline const PlacedText kMonoMessage = {10, 30, kWhite, "Generating MONO Screen."};
inline const PlacedText kAnsiMessage = {11, 30, kLightBlue, "Generating ANSI Screen."};
// The banner and both messages: what a complete run leaves on the console.
std::vector<PlacedText> completeRunTexts();

// What a break shows at the cursor, and below it when someone is there to press a key.
inline constexpr char kBreakText[] = "*Break*";
inline constexpr char kHitAnyKeyText[] = "Hit any key to return to system";

// The texts as redirected standard output holds them: one line each, ended by CR LF.
std::string asLines(const std::vector<PlacedText>& texts);
std::string bannerLines();

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_SCREEN_TEXTS_H_
