// The conversion from code page 437 for a UTF-8 terminal: every byte becomes a character of
// its own, and text in any other character set is left as it is.

#include <gtest/gtest.h>
#include <iconv.h>
#include <stdlib.h>

#include <set>
#include <string>
#include <vector>

#include "platform/character_set.h"

namespace brellnx::test {
namespace {

// The code points of well-formed UTF-8 `text` of one to three bytes a character; a character
// that is not well formed fails the test.
std::vector<char32_t> decode(const std::string& text) {
  std::vector<char32_t> points;
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text.at(at + i)); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    EXPECT_NE(length, 0u) << "a stray byte at " << at;
    if (length == 0) return points;
    char32_t point = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
    for (std::size_t i = 1; i < length; ++i) {
      EXPECT_EQ(byte(i) & 0xC0, 0x80) << "a broken sequence at " << at;
      point = point << 6 | (byte(i) & 0x3F);
    }
    points.push_back(point);
    at += length;
  }
  return points;
}

std::string everyByte() {
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  return bytes;
}

TEST(CharacterSet, OnAUtf8TerminalEveryByteIsACharacterOfItsOwn) {
  setenv("LC_ALL", "C.UTF-8", 1);
  const std::vector<char32_t> points = decode(forTheUsersTerminal(everyByte()));
  ASSERT_EQ(points.size(), 256u);
  for (char32_t c = 0; c < 128; ++c) EXPECT_EQ(points[c], c) << "the lower half is ASCII";
  EXPECT_EQ(std::set<char32_t>(points.begin(), points.end()).size(), 256u) << "two bytes alike";
  EXPECT_EQ(points[0xC9], U'\u2554');  // the double rules of the screens: ╔ ═ ╗
  EXPECT_EQ(points[0xCD], U'\u2550');
  EXPECT_EQ(points[0xBB], U'\u2557');
  EXPECT_EQ(points[0xFF], U'\u00A0');
}

// The table of code page 437, entry by entry, as the C library's own converter has it.
TEST(CharacterSet, TheUpperHalfIsCodePage437AsTheCLibraryHasIt) {
  const iconv_t convert = iconv_open("UTF-32LE", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) {
    GTEST_SKIP() << "the C library here has no converter for CP437";
  }
  setenv("LC_ALL", "C.UTF-8", 1);
  const std::vector<char32_t> points = decode(forTheUsersTerminal(everyByte()));
  ASSERT_EQ(points.size(), 256u);
  for (int c = 128; c < 256; ++c) {
    char in = static_cast<char>(c);
    char32_t out = 0;
    char* from = &in;
    char* to = reinterpret_cast<char*>(&out);
    std::size_t fromLeft = 1, toLeft = sizeof out;
    ASSERT_NE(iconv(convert, &from, &fromLeft, &to, &toLeft), static_cast<std::size_t>(-1)) << c;
    EXPECT_EQ(points[c], out) << "byte " << c;
  }
  iconv_close(convert);
}

TEST(CharacterSet, AnyOtherTerminalGetsTheBytesAsTheyAre) {
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(forTheUsersTerminal(everyByte()), everyByte());
}

// A locale that the C library cannot load, as a static brellnx finds every locale on a system
// with another C library or none, counts by its name; xx_XX is a locale that no system has.
TEST(CharacterSet, ALocaleThatCannotBeLoadedCountsByItsName) {
  struct Case {
    const char* label;
    const char* lcAll;  // nullptr: unset
    const char* lcCtype;
    const char* lang;
    bool utf8;
  } cases[] = {
      {"UTF-8", "xx_XX.UTF-8", nullptr, nullptr, true},
      {"utf8 with a modifier", "xx_XX.utf8@euro", nullptr, nullptr, true},
      {"LC_CTYPE before LANG, an empty LC_ALL unset", "", "xx_XX.UTF-8", "C", true},
      {"LANG last", nullptr, nullptr, "xx_XX.UTF-8", true},
      {"another character set", "xx_XX.ISO-8859-1", nullptr, nullptr, false},
      {"no character set", "xx_XX", nullptr, nullptr, false},
      {"a character set that only starts like it", "xx_XX.UTF-16", nullptr, nullptr, false},
      {"LC_ALL first, and C loads", "C", "xx_XX.UTF-8", "xx_XX.UTF-8", false},
  };
  const auto put = [](const char* variable, const char* value) {
    if (value == nullptr) {
      unsetenv(variable);
    } else {
      setenv(variable, value, 1);
    }
  };
  for (const Case& c : cases) {
    put("LC_ALL", c.lcAll);
    put("LC_CTYPE", c.lcCtype);
    put("LANG", c.lang);
    EXPECT_EQ(forTheUsersTerminal("\xCD"), c.utf8 ? "\u2550" : "\xCD") << c.label;
  }
  unsetenv("LC_CTYPE");
  unsetenv("LANG");
}

}  // namespace
}  // namespace brellnx::test
