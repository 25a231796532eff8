/*
 * Checks mendText on tables of byte strings. Each test passes its rows to expectRows, which mends
 * the input, compares the bytes and a short digest of the report with the row, then mends the
 * result again to show that the second pass converts nothing. The digest comes from summary, so a
 * row's last string must follow the wording and order used there. Accented letters are written as
 * hex escapes, because the bytes themselves are what is tested.
 */
#include "input/mend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace brellnx::test {
namespace {

// The report in a few words, so that a row reads as one line: what was done, then what was
// named ("U+20AC>? on 3" for a letter that code page 437 lacks).
std::string summary(const MendReport& report) {
  // The words come in a fixed order, whatever order the mend found things in: whole-file facts,
  // counts of converted lines, line ends, then the named lines. A line that was converted and also
  // lost a letter gives "utf8=1 U+0160>S on 1".
  std::string words;
  // The space goes in front of a word and not behind it, so an untouched text gives "" and no
  // digest ends in a space.
  const auto add = [&](const std::string& word) { words += (words.empty() ? "" : " ") + word; };
  if (report.fromUtf16) add("utf16");
  if (report.markRemoved) add("mark");
  if (report.fromUtf8 != 0) add("utf8=" + std::to_string(report.fromUtf8));
  if (report.fromWindows1252 != 0) add("1252=" + std::to_string(report.fromWindows1252));
  if (report.lineEndsMade) add("ends");
  for (const ReplacedLetter& letter : report.replaced) {
    // Room for "U+", up to eight hex digits of a 32-bit value and the closing NUL, 11 bytes at
    // most. Four digits are the least, so 0xD8 prints as U+00D8.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(letter.letter));
    // `written` is a char, so this appends the character itself and not its number.
    add(std::string(code) + ">" + letter.written + " on " + std::to_string(letter.line));
  }
  for (const std::size_t line : report.mixedLines) add("mixed " + std::to_string(line));
  for (const std::size_t line : report.lookAtLines) add("look " + std::to_string(line));
  for (const std::size_t line : report.unsureLines) add("unsure " + std::to_string(line));
  return words;
}

// One case. The texts are std::string and not char pointers, because UTF-16 rows hold NUL bytes
// and give their length explicitly.
struct Row {
  const char* label;
  std::string before;
  std::string after;
  std::string report;
};

// Both mends of a row use the same `kind`, since the second has to see the items of a
// configuration as the first did. The label is printed with a failure, which otherwise would not
// tell which row it came from.
void expectRows(InputKind kind, std::initializer_list<Row> rows) {
  for (const Row& row : rows) {
    const MendedText mended = mendText(row.before, kind);
    EXPECT_EQ(mended.bytes, row.after) << row.label;
    EXPECT_EQ(summary(mended.report), row.report) << row.label;
    // Mended text has nothing more to mend, whatever was named in it.
    const MendedText again = mendText(mended.bytes, kind);
    // The second report is not compared as a whole: a mixed line is still in the bytes and may be
    // named again. What must hold is that the bytes stay the same and that no line counts as
    // converted.
    EXPECT_EQ(again.bytes, mended.bytes) << row.label << ", mended twice";
    EXPECT_EQ(again.report.fromUtf8 + again.report.fromWindows1252, 0u) << row.label;
  }
}

// CR CR LF is one line end, while two CRs without an LF are two, so "Lions\r\r21" gains an empty
// line and "Lions\r\r\n21" does not. In the Ctrl-Z row the LF and the lone CR behind byte 26 stay,
// and so does 0xE9. The literal is broken after \x1A because a hex escape would take the following
// "c" as another digit.
TEST(Mend, EachLineEndBecomesCrLf) {
  expectRows(InputKind::kScores,
             {
                 {"CR LF already", "Lions\r\n21\r\n", "Lions\r\n21\r\n", ""},
                 {"LF alone", "Lions\n21\n", "Lions\r\n21\r\n", "ends"},
                 {"CR alone (old Mac)", "Lions\r21\r", "Lions\r\n21\r\n", "ends"},
                 {"CR CR LF (converted twice)", "Lions\r\r\n21\r\r\n", "Lions\r\n21\r\n", "ends"},
                 {"two lone CRs make an empty line", "Lions\r\r21", "Lions\r\n\r\n21", "ends"},
                 {"a mix of all four", "a\nb\rc\r\r\nd\r\ne", "a\r\nb\r\nc\r\nd\r\ne", "ends"},
                 {"no line end after the last line", "Lions\r\n21", "Lions\r\n21", ""},
                 {"empty lines kept", "\n\nLions\n", "\r\n\r\nLions\r\n", "ends"},
                 {"an empty file", "", "", ""},
                 {"Ctrl-Z and all after it stay byte for byte",
                  "a\nb\n\x1A"
                  "c\n\xE9\r",
                  "a\r\nb\r\n\x1A"
                  "c\n\xE9\r",
                  "ends"},
             });
}

// The lengths are given because a NUL would end the string early: nine characters without a mark
// are 18 bytes, and five with a mark are 12. Literals are broken before a digit, since "\0"
// followed by "2" would be read as one octal escape. A NUL character in the text is kept, as the S
// caron row shows. In the last row the whole file stays in UTF-16 with its mark, and the digest
// has neither "utf16" nor "mark".
TEST(Mend, MarksAndUtf16) {
  expectRows(
      InputKind::kScores,
      {
          {"a UTF-8 mark dropped", "\xEF\xBB\xBFLions\r\n", "Lions\r\n", "mark"},
          {"a mark, then UTF-8", "\xEF\xBB\xBFK\xC3\xB6ln\n", "K\x94ln\r\n", "mark utf8=1 ends"},
          {"UTF-16 LE with its mark", std::string("\xFF\xFEK\0\xF6\0l\0n\0\n\0", 12), "K\x94ln\r\n",
           "utf16 ends"},
          {"UTF-16 BE with its mark", std::string("\xFE\xFF\0K\0\xF6\0l\0n\0\r\0\n", 14),
           "K\x94ln\r\n", "utf16"},
          {"UTF-16 LE without a mark",
           std::string("L\0i\0o\0n\0s\0\r\0\n\0"
                       "2\0"
                       "1\0",
                       18),
           "Lions\r\n21", "utf16"},
          {"UTF-16 BE without a mark, LF ends",
           std::string("\0L\0i\0o\0n\0s\0\n\0"
                       "2\0"
                       "1",
                       16),
           "Lions\r\n21", "utf16 ends"},
          {"UTF-16 with a letter that code page 437 lacks",
           std::string("\xFF\xFEO\0K\0\r\0\n\0\x60\x01\0\0", 14), std::string("OK\r\nS\0", 6),
           "utf16 U+0160>S on 2"},
          // Decoded, the micro sign (0xE6) would stand beside a letter and read as
          // Windows-1252's ae: the next mend would convert the line again.
          {"UTF-16 whose code page 437 would be told as another character set",
           std::string("\xFF\xFET\0\xB5\0T\0\r\0\n\0", 12),
           std::string("\xFF\xFET\0\xB5\0T\0\r\0\n\0", 12), "unsure 1"},
      });
}

// Last week's names in code page 437 stay as they are; this week's, in whatever the editor
// saved, are converted line by line, so that nothing is converted twice.
TEST(Mend, UnicodeAndWindows1252LinesAmongCodePage437Ones) {
  // The letter é is 0x82 in code page 437, 0xE9 in Windows-1252 and 0xC3 0xA9 in UTF-8, so the
  // Quebec rows reach the same bytes from two sources while Montreal's 0x82 stays. The counts are
  // of lines, not letters. The degree sign converts here because a line end follows it; with a
  // letter behind it the line would be left, as a row in MixedLinesAreLeftAndNamed shows.
  expectRows(
      InputKind::kScores,
      {
          {"Montreal in 437, Quebec in Windows-1252 (vim's latin1)",
           "Montr\x82"
           "al\r\n3\r\nQu\xE9"
           "bec\r\n2\r\n",
           "Montr\x82"
           "al\r\n3\r\nQu\x82"
           "bec\r\n2\r\n",
           "1252=1"},
          {"Montreal in 437, Quebec in UTF-8",
           "Montr\x82"
           "al\r\n3\r\nQu\xC3\xA9"
           "bec\r\n2\r\n",
           "Montr\x82"
           "al\r\n3\r\nQu\x82"
           "bec\r\n2\r\n",
           "utf8=1"},
          {"two UTF-8 lines and one Windows-1252 line",
           "K\xC3\xB6ln\r\n1\r\nZ\xC3\xBCrich\r\n2\r\nMalm\xF6 FF\r\n3\r\nM\x81nster\r\n",
           "K\x94ln\r\n1\r\nZ\x81rich\r\n2\r\nMalm\x94 FF\r\n3\r\nM\x81nster\r\n", "utf8=2 1252=1"},
          {"a capital at the start, in Windows-1252", "\xC5land\r\n", "\x8Fland\r\n", "1252=1"},
          {"Windows-1252's a acute is code page 437's sharp s",
           "Stra\xE1"
           "burg\r\n",
           "Stra\xE1"
           "burg\r\n",
           ""},
          {"code page 437 names stay", "M\x81nster\r\nK\x94ln\r\n\x8Fland\r\nG\x94teborg\r\n",
           "M\x81nster\r\nK\x94ln\r\n\x8Fland\r\nG\x94teborg\r\n", ""},
          {"a code page 437 line that is also valid UTF-8 (U+0202)", "\xC8\x82\r\n", "\xC8\x82\r\n",
           ""},
          {"a curly apostrophe in UTF-8", "Joe\xE2\x80\x99s\r\n", "Joe's\r\n",
           "utf8=1 U+2019>' on 1"},
          {"a degree sign in UTF-8", "72\xC2\xB0\r\n", "72\xF8\r\n", "utf8=1"},
      });
}

// A letter without a place in code page 437 does not stop the conversion: the line still counts as
// converted, and the letter is named beside that count. The replacement is one byte, so the euro
// sign's three bytes become a single '?'.
TEST(Mend, LettersThatCodePage437LacksAreNamed) {
  expectRows(
      InputKind::kScores,
      {
          {"S caron in UTF-8", "\xC5\xA0iroki\r\n", "Siroki\r\n", "utf8=1 U+0160>S on 1"},
          {"o double acute", "Gy\xC5\x91r\r\n", "Gyor\r\n", "utf8=1 U+0151>o on 1"},
          {"a euro sign", "5 \xE2\x82\xAC\r\n", "5 ?\r\n", "utf8=1 U+20AC>? on 1"},
          {"a Windows-1252 capital O with stroke", "\xD8rn\r\n", "Orn\r\n", "1252=1 U+00D8>O on 1"},
      });
}

// What cannot be told apart is left as it is, and named.
TEST(Mend, MixedLinesAreLeftAndNamed) {
  // In the first row 0xC3 0xB6 is a UTF-8 sequence and 0x94 belongs to none, so no single
  // conversion suits the line. Six plain lines stand before "Team" to show that line numbers count
  // from 1 and include lines with nothing to report. The line named as unsure is not counted under
  // utf8, because it was not converted.
  expectRows(InputKind::kScores,
             {
                 {"UTF-8 and code page 437 on one line", "Lions\r\nK\xC3\xB6ln \x94\r\n",
                  "Lions\r\nK\xC3\xB6ln \x94\r\n", "mixed 2"},
                 {"Windows-1252 and code page 437 on one line",
                  "Montr\x82"
                  "al Qu\xE9"
                  "bec\r\n",
                  "Montr\x82"
                  "al Qu\xE9"
                  "bec\r\n",
                  "mixed 1"},
                 {"a sign beside a letter, left as code page 437",
                  "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\n"
                  "Team\xBA\r\n",
                  "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nTeam\xBA\r\n", "look 7"},
                 // Converted, 72\xF8F would read as Windows-1252's o with a stroke, and the
                 // next mend would make it 72oF.
                 {"a degree sign beside a letter in UTF-8",
                  "72\xC2\xB0"
                  "F\r\n",
                  "72\xC2\xB0"
                  "F\r\n",
                  "unsure 1"},
                 {"box drawing between spaces", "\xC9\xCD\xCD \xDA\xC4\r\n",
                  "\xC9\xCD\xCD \xDA\xC4\r\n", ""},
             });
}

// In brellnx.cfg only the board's name and the Scores from text are converted; the spare item
// and the screens' paths keep their bytes. Line ends are mended throughout.
TEST(Mend, TheConfigurationConvertsItems1And5Only) {
  // Numbers in these digests are items, not lines, and items may share a line, as in the row where
  // commas divide them. In the first row items 1 and 5 are converted, giving utf8=2, while items 2
  // to 4 keep their UTF-8 bytes and still get CR LF. An empty item holds its place, so the fifth
  // is still found behind it.
  expectRows(
      InputKind::kConfiguration,
      {
          {"UTF-8 in every item",
           "Z\xC3\xBCrich BBS\nsp\xC3\xA4re\nsc\xC3\xB6res.txt\nsc\xC3\xB6res.ans\nD\xC3\xA9"
           "c\n",
           "Z\x81rich BBS\r\nsp\xC3\xA4re\r\nsc\xC3\xB6res.txt\r\nsc\xC3\xB6res.ans\r\nD\x82"
           "c\r\n",
           "utf8=2 ends"},
          {"Windows-1252 paths stay",
           "Qu\xE9"
           "bec\r\n\r\n\xE9t\xE9.txt\r\nb.ans\r\nWeek\r\n",
           "Qu\x82"
           "bec\r\n\r\n\xE9t\xE9.txt\r\nb.ans\r\nWeek\r\n",
           "1252=1"},
          {"items sharing a line", "\"K\xC3\xB6ln, BBS\", sp\xC3\xA4re, a.txt, b.ans, Week\r\n",
           "\"K\x94ln, BBS\", sp\xC3\xA4re, a.txt, b.ans, Week\r\n", "utf8=1"},
          {"fewer than five items: the name alone", "K\xC3\xB6ln\r\nx\r\n", "K\x94ln\r\nx\r\n",
           "utf8=1"},
          {"an empty spare item",
           "B\r\n\r\na\r\nb\r\nD\xC3\xA9"
           "c\r\n",
           "B\r\n\r\na\r\nb\r\nD\x82"
           "c\r\n",
           "utf8=1"},
          {"a sixth item is never converted",
           "B\r\ns\r\na\r\nb\r\nW\r\nD\xC3\xA9"
           "c\r\n",
           "B\r\ns\r\na\r\nb\r\nW\r\nD\xC3\xA9"
           "c\r\n",
           ""},
          // A double quote would end the quoted name early and move the items down one place.
          {"typographic double quotes in a quoted name",
           "\"The \xE2\x80\x9C"
           "Best\xE2\x80\x9D BBS\"\r\ns\r\na\r\nb\r\nW\r\n",
           "\"The 'Best' BBS\"\r\ns\r\na\r\nb\r\nW\r\n", "utf8=1 U+201C>' on 1 U+201D>' on 1"},
          {"a mixed board's name", "K\xC3\xB6ln \x94\r\ns\r\na\r\nb\r\nW\r\n",
           "K\xC3\xB6ln \x94\r\ns\r\na\r\nb\r\nW\r\n", "mixed 1"},
      });
}

}  // namespace
}  // namespace brellnx::test
