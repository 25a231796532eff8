#include "support/screen_texts.h"

namespace brellnx::test {

std::vector<PlacedText> completeRunTexts() {
  std::vector<PlacedText> texts = kBannerTexts;
  texts.push_back(kMonoMessage);
  texts.push_back(kAnsiMessage);
  return texts;
}

std::string asLines(const std::vector<PlacedText>& texts) {
  std::string lines;
  for (const PlacedText& placed : texts) lines += placed.text + "\r\n";
  return lines;
}

std::string bannerLines() { return asLines(kBannerTexts); }

}  // namespace brellnx::test
