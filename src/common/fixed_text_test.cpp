#include "common/fixed_text.h"

#include <gtest/gtest.h>

namespace brellnx::test {
namespace {

TEST(FixedText, PadsCutsAndKeepsTrailingSpaces) {
  struct Case {
    const char* stored;
    const char* read;
  } cases[] = {
      {"", "     "}, {"ab", "ab   "}, {"abcde", "abcde"}, {"abcdefg", "abcde"}, {"a  ", "a    "},
  };
  for (const auto& c : cases) {
    FixedText<5> text;
    text.store(c.stored);
    EXPECT_EQ(text.view(), c.read) << "stored '" << c.stored << "'";
  }
  EXPECT_EQ(FixedText<3>().view(), "   ");
}

TEST(FixedText, StoringAgainReplacesTheWholeValue) {
  FixedText<4> text("long");
  text.store("x");
  EXPECT_EQ(text.view(), "x   ");
}

}  // namespace
}  // namespace brellnx::test
