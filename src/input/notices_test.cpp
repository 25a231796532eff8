#include "input/notices.h"

#include <gtest/gtest.h>

#include <string>

namespace brellnx {
namespace {

TEST(Notices, TellUtf8FromCodePage437) {
  struct Case {
    const char* label;
    std::string text;
    bool utf8;
  } cases[] = {
      {"plain ASCII", "Green Bay", false},
      {"e acute in UTF-8",
       "Montr\xC3\xA9"
       "al",
       true},
      {"e acute in code page 437",
       "Montr\x82"
       "al",
       false},
      {"a four-byte sequence", "go \xF0\x9F\x8F\x88", true},
      {"box drawing in code page 437", "\xC9\xCD\xCD \xDA\xC4\xC4", false},
      {"a lead byte at the end", "Caf\xC3", false},
      {"an overlong slash", "\xC0\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"a byte-order mark alone", "\xEF\xBB\xBFTiny BBS", false},
      {"a byte-order mark, then UTF-8",
       "\xEF\xBB\xBF"
       "K\xC3\xB6ln",
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(looksLikeUtf8(c.text), c.utf8) << c.label;
  EXPECT_TRUE(startsWithByteOrderMark("\xEF\xBB\xBF\"Board\""));
  EXPECT_FALSE(startsWithByteOrderMark("\xEF\xBB"));
}

TEST(Notices, AnExcerptStaysOnePlainShortLine) {
  EXPECT_EQ(excerpt("Kansas City"), "'Kansas City'");
  EXPECT_EQ(excerpt("Tigers\n14\x1b[2J"), "'Tigers?14?[2J'");
  EXPECT_EQ(excerpt(std::string(30, 'x')), "'" + std::string(24, 'x') + "...'");
}

}  // namespace
}  // namespace brellnx
