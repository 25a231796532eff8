#include "common/terminal_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/code_page_437.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

// Code page 437's upper half in UTF-8, as a POSIX terminal in a UTF-8 locale takes it.
std::string toUtf8(std::string_view text) {
  std::string out;
  for (const char c : text) appendUtf8(out, codePage437Glyph(static_cast<unsigned char>(c)));
  return out;
}

const TerminalCharacters kUtf8Terminal{true, true, toUtf8};
const TerminalCharacters kEightBitTerminal{};  // a non-UTF-8 locale: bytes as they stand
// A console in code page 437 (Windows' default): the upper half as it stands, and its letters.
const TerminalCharacters kCodePage437Console{
    false, true, [](std::string_view text) { return std::string(text); }};

class TerminalTextTest : public testing::Test {
 protected:
  ~TerminalTextTest() override { setTerminalCharacters({}); }
};

TEST_F(TerminalTextTest, NoByteOfTheDataActsOnTheTerminal) {
  struct Case {
    const char* label;
    const TerminalCharacters& terminal;
    std::string data;
    std::string shown;
  };
  const std::string hostile = "Evil\x1B]0;PWNED\x07\x1B[2J";
  const Case cases[] = {
      {"escapes as glyphs on UTF-8", kUtf8Terminal, hostile, "Evil\u2190]0;PWNED\u2022\u2190[2J"},
      {"escapes as carets elsewhere", kEightBitTerminal, hostile, "Evil^[]0;PWNED^G^[[2J"},
      {"escapes as carets on a console", kCodePage437Console, hostile, "Evil^[]0;PWNED^G^[[2J"},
      {"DEL", kEightBitTerminal, "a\x7F", "a^?"},
      {"DEL's glyph", kUtf8Terminal, "a\x7F", "a\u2302"},
      {"CR, LF and TAB", kEightBitTerminal, "a\r\n\tb", "a^M^J^Ib"},
      {"a CSI byte on an 8-bit terminal", kEightBitTerminal,
       "Montr\x82"
       "al\x9B"
       "2J",
       "MontrM-^Bal"
       "M-^["
       "2J"},
      {"the upper half converted", kUtf8Terminal,
       "Montr\x82"
       "al \xCD\x9B",
       "Montr\u00E9al \u2550\u00A2"},
      {"the upper half on a code page 437 console", kCodePage437Console,
       "Montr\x82"
       "al\x9B",
       "Montr\x82"
       "al\x9B"},
      {"printable ASCII as it stands", kEightBitTerminal, "Green Bay, 27 \"OT\"",
       "Green Bay, 27 \"OT\""},
      {"a letter of the upper half above the C1 codes", kEightBitTerminal, "\xE1\xFF", "\xE1\xFF"},
  };
  for (const Case& c : cases) {
    setTerminalCharacters(c.terminal);
    EXPECT_EQ(shownData(c.data), c.shown) << c.label;
  }
}

// Every control byte of the data shows on a UTF-8 terminal as the glyph that the PC draws for
// it, as tests/golden/control-glyphs.txt lists them.
TEST_F(TerminalTextTest, EveryControlByteShowsAsThePcGlyph) {
  setTerminalCharacters(kUtf8Terminal);
  std::istringstream list(readFile(goldenFixture("control-glyphs.txt")));
  int listed = 0;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line.starts_with('#')) continue;
    // "byte  glyph  U+code  name": the glyph is column 6 up to the blanks before "U+"; byte 0
    // draws as one blank.
    const int byte = std::stoi(line.substr(0, 5));
    std::string glyph = line.substr(6, line.find("U+") - 6);
    glyph.erase(glyph.find_last_not_of(' ') + 1);
    if (glyph.empty()) glyph = " ";
    EXPECT_EQ(shownData(std::string(1, static_cast<char>(byte)) + "x"), glyph + "x")
        << "byte " << byte;
    EXPECT_EQ(byte, listed) << "the list is in byte order";
    ++listed;
  }
  EXPECT_EQ(listed, 32);
}

TEST_F(TerminalTextTest, APathKeepsItsOwnBytesAndLosesOnlyWhatWouldActOnTheTerminal) {
  struct Case {
    const char* label;
    const TerminalCharacters& terminal;
    std::string path;
    std::string shown;
  };
  const Case cases[] = {
      {"an ESC in a name", kUtf8Terminal, "out/\x1B[2J.txt", "out/^[[2J.txt"},
      {"a UTF-8 name stays as it is", kUtf8Terminal, "caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
      {"a character of four bytes", kUtf8Terminal, "\xF0\x9F\x8F\x88.txt", "\xF0\x9F\x8F\x88.txt"},
      {"a C1 code in UTF-8", kUtf8Terminal,
       "a\xC2\x9B"
       "2J",
       "aM-BM-^[2J"},
      // Bytes that are no UTF-8 character are never converted from code page 437 either: they
      // name the file by themselves.
      {"lone bytes of the upper half in UTF-8", kUtf8Terminal, "m\x9Bn\x84.txt", "mM-^[nM-^D.txt"},
      {"0xFF in UTF-8", kUtf8Terminal, "a\xFF", "aM-^?"},
      {"an overlong form", kUtf8Terminal, "a\xC0\xAF", "aM-@M-/"},
      {"a surrogate", kUtf8Terminal, "\xED\xA0\x80", "M-mM- M-^@"},
      {"a character cut short", kUtf8Terminal, "caf\xC3", "cafM-C"},
      {"a C1 byte on an 8-bit terminal", kEightBitTerminal, "m\x9Bn\x84.txt", "mM-^[nM-^D.txt"},
      {"an upper-half letter in the C locale", kEightBitTerminal, "\xE9t\xE9", "M-itM-i"},
      {"UTF-8 in the C locale", kEightBitTerminal, "caf\xC3\xA9", "cafM-CM-)"},
      {"the upper half on a code page 437 console", kCodePage437Console, "m\x9Bn\xE9.txt",
       "mM-^[n\xE9.txt"},
  };
  for (const Case& c : cases) {
    setTerminalCharacters(c.terminal);
    EXPECT_EQ(shownPath(c.path), c.shown) << c.label;
  }
}

// A quoted path can be pasted into a shell as it stands, and a long one is cut between
// characters.
TEST_F(TerminalTextTest, AQuotedPathReadsAsAShellWordWouldHoldIt) {
  setTerminalCharacters(kUtf8Terminal);
  EXPECT_EQ(quoted("it's/m.txt"), "'it'\\''s/m.txt'");
  EXPECT_EQ(quoted("new\r\nline"), "'new^M^Jline'");
  EXPECT_EQ(quotedStart("out/news.txt", 12), "'out/news.txt'");
  EXPECT_EQ(quotedStart("out/news.txt", 8), "'out/news...'");
  EXPECT_EQ(quotedStart("caf\xC3\xA9.txt", 4), "'caf...'") << "not between the bytes of \u00E9";
  EXPECT_EQ(quotedStart("caf\xC3\xA9.txt", 5), "'caf\xC3\xA9...'");
  EXPECT_EQ(quotedStart("ab\x9B\x84", 3), "'abM-^[...'") << "lone bytes are cut where they fall";
  EXPECT_EQ(quotedStart("it's", 3), "'it'\\''...'");
}

TEST_F(TerminalTextTest, UntilTheTerminalIsToldNothingIsTakenForText) {
  EXPECT_EQ(shownData("\x1B[2J\x9B"), "^[[2JM-^[");
}

}  // namespace
}  // namespace brellnx::test
