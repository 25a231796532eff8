/*
 * Table-driven checks of the functions that judge a text's character set from its bytes alone, and
 * of the width test that ignores trailing spaces. A table pairs raw bytes with the expected
 * verdict, and one loop passes the rows to the function under test. The rows share no state, so
 * their order does not matter. They cluster at the edges of the rules, where one byte more or less
 * turns the verdict. mendText picks its conversions by the UTF-16, high-byte and Windows-1252
 * verdicts, so a changed expectation there can change which files are rewritten.
 */
#include "input/encodings.h"

#include <gtest/gtest.h>

#include <string>

namespace brellnx::test {
namespace {

// A row that expects false needs its tail to fail too, because the scan goes on after a bad lead:
// F0 8F BF BF is refused at F0, then at 8F, BF and BF, which as continuation bytes start nothing.
// EF BB BF is itself a well-formed sequence (U+FEFF), so the row with the mark alone is false only
// because the mark is stripped before the scan.
TEST(Encodings, TellUtf8FromCodePage437) {
  struct Case {
    const char* label;
    // A hex escape takes in every hex digit after it, so a literal is split where the next letter
    // is one: \xA9 followed directly by "al" would be read as \xA9a, which does not fit a char.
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
      // The two-byte leads: C2 is the first, C0 and C1 only ever make overlong forms
      {"a copyright sign", "\xC2\xA9 1994", true},
      {"a degree sign", "72\xC2\xB0", true},
      {"a no-break space", "New\xC2\xA0York", true},
      {"C1 BF, overlong", "\xC1\xBF", false},
      {"DF BF, the last two-byte form", "\xDF\xBF", true},
      {"C3 7F, a lead before DEL", "Caf\xC3\x7F", false},
      // Three bytes, each of them looked at
      {"a right single quote", "Joe\xE2\x80\x99s", true},
      {"a euro sign", "\xE2\x82\xAC 5", true},
      {"code page 437's gamma, C cedilla and a space", "\xE2\x80 ", false},
      {"E0 A0 80, the first three-byte form", "\xE0\xA0\x80", true},
      {"E0 9F 80, overlong", "\xE0\x9F\x80", false},
      {"ED 9F BF, the last before the surrogates", "\xED\x9F\xBF", true},
      // Four bytes, up to U+10FFFF
      {"F0 90 80 80, the first four-byte form", "\xF0\x90\x80\x80", true},
      {"F0 8F BF BF, overlong", "\xF0\x8F\xBF\xBF", false},
      {"F4 80 80 80", "\xF4\x80\x80\x80", true},
      {"F4 90 80 80, past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 80 80 80, never a lead", "\xF5\x80\x80\x80", false},
      {"a fourth byte that is no continuation", "\xF0\x9F\x8F!", false},
      // After more ASCII than a word holds
      {"after a long name", "Saint-Jean-sur-Richelieu Caf\xC3\xA9", true},
      {"a lead byte at the end of a long name", "Saint-Jean-sur-Richelieu Caf\xC3", false},
  };
  // EXPECT lets the loop go on after a failure, so one run names every failing row by its label.
  for (const Case& c : cases) EXPECT_EQ(looksLikeUtf8(c.text), c.utf8) << c.label;
  EXPECT_TRUE(startsWithByteOrderMark("\xEF\xBB\xBF\"Board\""));
  // Two of the mark's three bytes are not a mark, and a text shorter than the mark is simply
  // false.
  EXPECT_FALSE(startsWithByteOrderMark("\xEF\xBB"));
}

// The function must read to the end before it says true, since one byte from 0x80 to 0x9F or one
// UTF-8 sequence overrules any letter already found. In UTF-8's "Montréal" the byte C3 stands
// beside an r and would pass as a Windows-1252 letter; the sequence test comes first and returns
// false. One ASCII neighbour is enough: in 5 E6 s only the s counts.
TEST(Encodings, TellWindows1252FromCodePage437) {
  struct Case {
    const char* label;
    std::string text;
    bool windows1252;
  } cases[] = {
      {"e acute",
       "Montr\xE9"
       "al",
       true},
      {"o umlaut", "K\xF6ln", true},
      {"a tilde", "S\xE3o Paulo", true},
      {"a grave, the first", "Ol\xE0x", true},
      {"y umlaut, the last", "A\xFFz", true},
      {"Windows-1252's sharp s, a capital's byte", "a\xDFz", true},
      {"code page 437's sharp s in German",
       "Preu\xE1"
       "en M\x81nster",
       false},
      {"a sign between digits",
       "5\xE6 2\xFD"
       "3",
       false},
      {"at the start and the end", "\xE9t\xE9", true},
      {"two such bytes", "K\xF6\xF6ln", true},
      {"next to code page 437's letters", "\x82\xE9\x82", false},
      {"UTF-8's e acute",
       "Montr\xC3\xA9"
       "al",
       false},
      {"UTF-8's right single quote", "Joe\xE2\x80\x99s", false},
      // After more ASCII than a word holds
      {"after a long name",
       "Saint-Jean-sur-Richelieu Montr\xE9"
       "al",
       true},
      {"a long name in ASCII", "Saint-Jean-sur-Richelieu", false},
      {"at the end of a long name", "Saint-Jean-sur-Richelieu\xE9", true},
      {"at the start of a long name", "\xE9Saint-Jean-sur-Richelieu", true},
      // Next to one letter is enough, and a capital counts; code page 437's letters on the
      // line say it is code page 437, and its sharp s is no Windows-1252 letter
      {"before a space", "Malm\xF6 FF", true},
      {"a capital at the start", "\xC5land", true},
      {"code page 437's sharp s",
       "Stra\xE1"
       "burg",
       false},
      {"code page 437's e acute beside Windows-1252's",
       "Montr\x82"
       "al Qu\xE9"
       "bec",
       false},
      {"a micro sign between a digit and a letter", "5\xE6s", true},
  };
  for (const Case& c : cases) EXPECT_EQ(looksLikeWindows1252(c.text), c.windows1252) << c.label;
}

TEST(Encodings, ACutCountsTheTextBeforeTrailingSpaces) {
  // 18 characters against a width of 16.
  EXPECT_TRUE(longerThan("Kansas City Chiefs", 16));
  EXPECT_TRUE(longerThan(" San Francisco 49", 16)) << "leading spaces show";
  // The last character that is no space is at index 15, so the length is 16, which just fits: the
  // comparison is strict.
  EXPECT_FALSE(longerThan("San Francisco 49    ", 16));
  // With nothing but spaces the search gives npos, and adding 1 wraps it to 0, so the text counts
  // as empty and fits even a width of 0.
  EXPECT_FALSE(longerThan("     ", 0));
  EXPECT_FALSE(longerThan("", 0));
}

// Two flags are gathered over the whole text, so the order of the character sets cannot matter. A
// lead byte with no valid sequence after it counts as a single foreign byte, and the scan moves on
// by one byte only, so that a sequence starting right behind it is still seen.
TEST(Encodings, SayWhatALinesBytesOutsideAsciiAre) {
  const struct {
    const char* label;
    std::string text;
    HighBytes kind;
  } cases[] = {
      {"ASCII", "Kansas City", HighBytes::kNone},
      {"UTF-8", "K\xC3\xB6ln", HighBytes::kUtf8},
      {"UTF-8 of three bytes", "Joe\xE2\x80\x99s", HighBytes::kUtf8},
      {"code page 437", "K\x94ln", HighBytes::kOther},
      {"a lead byte with nothing after it", "K\xC3", HighBytes::kOther},
      {"both", "K\xC3\xB6ln M\x81nster", HighBytes::kBoth},
      {"both, the other way round", "M\x81nster K\xC3\xB6ln", HighBytes::kBoth},
      // After more ASCII than a word holds
      {"UTF-8 after a long name", "Saint-Jean-sur-Richelieu K\xC3\xB6ln", HighBytes::kUtf8},
      {"code page 437 at the end of a long name", "Saint-Jean-sur-Richelieu\x94",
       HighBytes::kOther},
  };
  // The row type has no name, hence auto.
  for (const auto& c : cases) EXPECT_EQ(highBytesIn(c.text), c.kind) << c.label;
}

// Without a mark, one side needs at least 2 NUL bytes, in at least half of the pairs, and 8 for
// each one on the other side. The Cyrillic rows have 10 in 20 pairs, which passes, and 10 in 21,
// which does not; the box line's single NUL low byte passes against 8 and fails against 7. A pair
// of two NUL bytes counts for neither side, so the run of 500 gives no verdict.
TEST(Encodings, TellUtf16ByItsMarkOrWhereItsNulBytesStand) {
  using namespace std::string_literals;
  const struct {
    const char* label;
    // The s suffix keeps a literal's full length, NUL bytes included. Literals are split before a
    // digit because \0 followed by 3 or 7 would be read as one octal escape.
    std::string bytes;
    Utf16 order;
  } cases[] = {
      {"a little-endian mark", "\xFF\xFE"s + "B\0O\0S\0", Utf16::kWithMark},
      {"a big-endian mark", "\xFE\xFF"s + "\0B\0O\0S", Utf16::kWithMark},
      {"the mark alone", "\xFF\xFE", Utf16::kWithMark},
      {"little-endian",
       "B\0O\0S\0\r\0\n\0"
       "3\0\r\0\n\0"s,
       Utf16::kLittleEndian},
      {"big-endian",
       "\0B\0O\0S\0\r\0\n\0"
       "3\0\r\0\n"s,
       Utf16::kBigEndian},
      {"little-endian with a letter outside ASCII", "K\0\xF6\0l\0n\0"s, Utf16::kLittleEndian},
      {"one character", "B\0"s, Utf16::kNone},
      {"code page 437", "Buffalo\r\n27\r\nK\x94ln\r\n", Utf16::kNone},
      {"a run of NUL bytes", "Bo"s + std::string(500, '\0') + "ard", Utf16::kNone},
      {"a NUL byte here and there",
       "Buf\0falo\r\n2\0"
       "7\r\nBOS\r\n3\r\n"s,
       Utf16::kNone},
      {"NUL bytes on both sides", "B\0\0O\0S\0\0T\0"s, Utf16::kNone},
      // Cyrillic names with ASCII scores: half of the characters with a NUL high byte is enough
      {"Cyrillic names, half of it ASCII",
       "\x17\x04\x35\x04\x3D\x04\x38\x04\x42\x04\r\0\n\0"
       "7\0\r\0\n\0"
       "\x20\x04\x43\x04\x31\x04\x38\x04\x3D\x04\r\0\n\0"
       "1\0\r\0\n\0"s,
       Utf16::kLittleEndian},
      {"Cyrillic names, less than half of it ASCII",
       "\x17\x04\x35\x04\x3D\x04\x38\x04\x42\x04\x17\x04\r\0\n\0"
       "7\0\r\0\n\0"
       "\x20\x04\x43\x04\x31\x04\x38\x04\x3D\x04\r\0\n\0"
       "1\0\r\0\n\0"s,
       Utf16::kNone},
      // A NUL low byte, as in U+2500, beside eight NUL high bytes at most
      {"eight ASCII characters and a box line",
       "B\0e\0a\0r\0s\0\r\0\n\0"
       "7\0\0\x25"s,
       Utf16::kLittleEndian},
      {"seven ASCII characters and a box line", "B\0e\0a\0r\0s\0\r\0\n\0\0\x25"s, Utf16::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(utf16In(c.bytes), c.order) << c.label;
}

}  // namespace
}  // namespace brellnx::test
