#include "input/text_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "support/errors.h"
#include "support/fake_file_system.h"

namespace brellnx::test {
namespace {

using std::string;

// Drives a reader with a sequence of operations, I for readItem, S for readItemWithin a reach
// of kMaxLength of its own, W for readItemWithin a reach of 12 that the Ws share, L for
// readLine, E for atEnd, T for textAhead(5) and Q for lastQuoteLines, and writes down each
// result: "I:value", "S:value", "W:value", "L:value", "E:1" or "E:0", "T:1" or "T:0",
// "Q:open-close"; "I-", "S-", "W-" or "L-" for a read that found the end, and "I!", "S!" or "L!"
// for one that raised.
std::vector<string> drive(const string& bytes, const string& ops, std::size_t chunk) {
  FakeFileSystem files;
  files.files["in"].bytes = bytes;
  files.readChunk = chunk;
  TextReader reader(files, "in");
  std::vector<string> results;
  const auto read = [&](char op, const std::optional<string>& value) {
    results.push_back(string(1, op) + (value ? ":" + *value : "-"));
  };
  std::size_t sharedReach = 12;
  for (const char op : ops) {
    try {
      if (op == 'I') read(op, reader.readItem());
      if (op == 'S') {
        std::size_t reach = TextReader::kMaxLength;
        read(op, reader.readItemWithin(reach));
      }
      if (op == 'W') read(op, reader.readItemWithin(sharedReach));
      if (op == 'L') read(op, reader.readLine());
      if (op == 'E') results.push_back(reader.atEnd() ? "E:1" : "E:0");
      if (op == 'T') results.push_back(reader.textAhead(5) ? "T:1" : "T:0");
      if (op == 'Q') {
        const TextReader::QuoteLines lines = reader.lastQuoteLines();
        results.push_back("Q:" + std::to_string(lines.openLine) + "-" +
                          std::to_string(lines.closeLine));
      }
    } catch (const RunError&) {
      results.push_back(string(1, op) + "!");
    }
  }
  return results;
}

struct ReaderCase {
  string label;
  string bytes;
  string ops;
  std::vector<string> expected;
};

const string kMax(TextReader::kMaxLength, 'a');
const string kPastMax(TextReader::kMaxLength + 1, 'a');
// 511 bytes, so that the next byte is the 512th of the file and the one after it starts
// the second block.
const string kFill(511, 'x');

// For the length limit where long runs cross block edges: 514 bytes that no read counts come
// first (spaces before an item, NULs in a line), so that the 32767th character a read counts
// is the first byte of a block, and a run of 512 NULs inside moves it on by one block.
const string kLeadingSpaces(514, ' ');
const string kLeadingNuls(514, '\0');
const string kNuls(512, '\0');
string letters(std::size_t count) { return string(count, 'a'); }
string spaces(std::size_t count) { return string(count, ' '); }
// For readItemWithin, which takes at most kMaxLength characters here: an empty line first, so that
// the 32767th character it would take is the first byte of a block.
const string kEmptyLine = "\r\n";

constexpr std::size_t kMaxLength = TextReader::kMaxLength;

const std::vector<ReaderCase> kCases = {
    // Items and lines
    {"two words", "ab, cd\r\n", "IIE", {"I:ab", "I:cd", "E:1"}},
    {"whole line", "ab, cd\r\n", "LE", {"L:ab, cd", "E:1"}},
    {"empty line item", "\r\nx", "II", {"I:", "I:x"}},
    {"spaces-only line item", "   \r\nx", "IL", {"I:", "L:x"}},
    {"spaces and TABs around", "  \tword\t  ,next", "II", {"I:word\t", "I:next"}},
    {"blank lines between items", "a\r\n\r\nb", "III", {"I:a", "I:", "I:b"}},
    {"lone CR ends item and line", "a\rb\rc", "ILL", {"I:a", "L:b", "L:c"}},
    {"char after CR stepped back", "a\r,b", "III", {"I:a", "I:", "I:b"}},
    {"quote inside unquoted item", "ab\"c\"d,e", "II", {"I:ab\"c\"d", "I:e"}},
    {"quoted after a TAB is cleaned", "\t\"in\"side,x", "II", {"I:in", "I:x"}},
    {"line keeps everything", " \ta, \"b\" \r\n", "L", {"L: \ta, \"b\" "}},
    // Quoted items
    {"quoted keeps commas, spaces, line ends",
     "\"  a, b\r\n c \" ,x\r\n",
     "IIE",
     {"I:  a, b\r\n c ", "I:x", "E:1"}},
    {"word right after closing quote", "\"ab\"cd\r\n", "IIE", {"I:ab", "I:cd", "E:1"}},
    {"CR LF after quoted item consumed", "\"a\"  \r\nb", "IL", {"I:a", "L:b"}},
    {"unterminated quote runs to end", "\"abc", "IE", {"I:abc", "E:1"}},
    {"quote over lines ended by CR, by LF and by both",
     "x\r\n\"a\rb\nc\r\nd\"",
     "IIQ",
     {"I:x", "I:a\rb\nc\r\nd", "Q:2-5"}},
    {"quote never closed", "\"a\r\nb", "IQ", {"I:a\r\nb", "Q:1-0"}},
    {"quoted empty", "\"\",x", "II", {"I:", "I:x"}},
    // LF rules
    {"LF-only lines, one line", "one\ntwo\nthree", "LE", {"L:one\ntwo\nthree", "E:1"}},
    {"LF-only lines, one item", "one\ntwo\nthree", "IE", {"I:onetwothree", "E:1"}},
    {"CR after LF dropped in item", "a\n\rb\r\nc", "II", {"I:ab", "I:c"}},
    {"CR after LF kept in line", "a\n\rb\r\nc", "LL", {"L:a\n\rb", "L:c"}},
    {"second CR after LF ends item", "a\n\r\rb", "II", {"I:a", "I:b"}},
    {"second CR after LF ends line", "a\n\r\rb", "LL", {"L:a\n\r", "L:b"}},
    {"only LFs left", "\n\n", "IE", {"I:", "E:1"}},
    {"only LFs left, as a line", "\n\n", "LE", {"L:\n\n", "E:1"}},
    // Runs of LFs longer than a block, as a file of LF-only lines holds them
    {"LF run across blocks, then a CR", string(1500, '\n') + "\rab\r\nc", "II", {"I:ab", "I:c"}},
    {"LF run with a NUL inside, then a CR",
     "a" + string(300, '\n') + string("\0", 1) + string(300, '\n') + "\rb,c",
     "II",
     {"I:ab", "I:c"}},
    {"LF run up to a comma", string(1000, '\n') + ",x", "II", {"I:", "I:x"}},
    {"LF run up to byte 26",
     "a" + string(700, '\n') +
         "\x1a"
         "b",
     "IE",
     {"I:a", "E:1"}},
    // A byte that holds every bit of LF (11 is LF with one more) is no LF, in a whole word too
    {"LF, then byte 11 and seven LFs", "Board\n\x0B\n\n\n\n\n\n\nName", "I", {"I:Board\x0BName"}},
    {"LF run kept in quotes", "\"" + string(600, '\n') + "\"", "I", {"I:" + string(600, '\n')}},
    {"LF run kept in a line", string(600, '\n') + "x", "L", {"L:" + string(600, '\n') + "x"}},
    // NUL and byte 26
    {"NULs dropped everywhere",
     string("a\0b,\0\"q\0\"\r\n\0c\0", 15),
     "IIL",
     {"I:ab", "I:q", "L:c"}},
    {"NUL alone is a character", string("\0", 1), "ELE", {"E:0", "L:", "E:1"}},
    {"byte 26 ends the text",
     "ab\x1a"
     "cd\r\n",
     "LELI",
     {"L:ab", "E:1", "L-", "I-"}},
    {"byte 26 first",
     "\x1a"
     "abc",
     "EIL",
     {"E:1", "I-", "L-"}},
    {"byte 26 inside quotes",
     "\"ab\x1a"
     "cd\"",
     "IE",
     {"I:ab", "E:1"}},
    // The end
    {"last line without CR LF", "x\r\ny", "LLE", {"L:x", "L:y", "E:1"}},
    {"blank line at the end", "x\r\n\r\n", "LELE", {"L:x", "E:0", "L:", "E:1"}},
    {"atEnd consumes nothing", "ab", "EEL", {"E:0", "E:0", "L:ab"}},
    {"empty file", "", "EIL", {"E:1", "I-", "L-"}},
    {"only spaces left for an item", "   ", "I", {"I-"}},
    {"only spaces as a line", "   ", "LE", {"L:   ", "E:1"}},
    {"reads after the end find nothing", "a", "LILE", {"L:a", "I-", "L-", "E:1"}},
    // Looking for text ahead, through at most five characters
    {"text after blank lines", "a\r\n \r\n x", "LTL", {"L:a", "T:1", "L:x"}},
    {"text as the fifth character", "\r\n\n x", "TL", {"T:1", "L:x"}},
    {"text as the sixth character", "\r\n\r\n x", "TL", {"T:0", "L:x"}},
    {"only blanks, then the end", "   \r\n", "TE", {"T:0", "E:1"}},
    {"NULs are passed", string("\0\0 \0x", 5), "TL", {"T:1", "L:x"}},
    {"text after four spaces", "    x", "TL", {"T:1", "L:x"}},
    {"text after five spaces", "     x", "TL", {"T:0", "L:x"}},
    {"text after four NULs", string(4, '\0') + "x", "TL", {"T:1", "L:x"}},
    {"text after five NULs", string(5, '\0') + "x", "TL", {"T:0", "L:x"}},
    {"text after four LFs", "\n\n\n\nx", "TL", {"T:1", "L:x"}},
    {"text after five LFs", "\n\n\n\n\nx", "TL", {"T:0", "L:x"}},
    {"six spaces: the sixth stays", "      x", "TL", {"T:0", "L: x"}},
    {"six LFs: the sixth stays", "\n\n\n\n\n\nx", "TL", {"T:0", "L:\nx"}},
    {"a TAB is text", " \t", "TL", {"T:1", "L:\t"}},
    {"byte 26 ends the look",
     " \x1a"
     "x",
     "TE",
     {"T:0", "E:1"}},
    {"nothing left", "", "T", {"T:0"}},
    // The length limit: raw item text counts the opening quote and trailing spaces
    {"item at the limit", kMax, "I", {"I:" + kMax}},
    {"item past the limit", kPastMax, "I", {"I!"}},
    {"line at the limit", kMax + "\r\nb", "LL", {"L:" + kMax, "L:b"}},
    {"line past the limit", kPastMax, "L", {"L!"}},
    {"quoted item at the limit", "\"" + kMax.substr(1) + "\"", "I", {"I:" + kMax.substr(1)}},
    {"quoted item past the limit", "\"" + kMax + "\"", "I", {"I!"}},
    {"trailing spaces count", "a" + string(TextReader::kMaxLength, ' '), "I", {"I!"}},
    {"leading spaces do not count", "   " + kMax, "I", {"I:" + kMax}},
    {"dropped LFs do not count", "\n" + kMax, "I", {"I:" + kMax}},
    // The length limit where long runs of spaces, NULs and letters cross block edges
    {"unquoted letters at the limit",
     kLeadingSpaces + letters(kMaxLength) + ",b",
     "II",
     {"I:" + letters(kMaxLength), "I:b"}},
    {"unquoted letters past the limit", kLeadingSpaces + letters(kMaxLength + 1), "I", {"I!"}},
    {"unquoted spaces at the limit",
     kLeadingSpaces + "a" + spaces(kMaxLength - 1) + ",b",
     "II",
     {"I:a", "I:b"}},
    {"unquoted spaces past the limit", kLeadingSpaces + "a" + spaces(kMaxLength), "I", {"I!"}},
    {"unquoted NULs at the limit",
     kLeadingSpaces + letters(300) + kNuls + letters(kMaxLength - 300) + ",b",
     "II",
     {"I:" + letters(kMaxLength), "I:b"}},
    {"unquoted NULs past the limit",
     kLeadingSpaces + letters(300) + kNuls + letters(kMaxLength - 299),
     "I",
     {"I!"}},
    {"quoted letters at the limit",
     kLeadingSpaces + "\"" + letters(kMaxLength - 1) + "\",b",
     "II",
     {"I:" + letters(kMaxLength - 1), "I:b"}},
    {"quoted letters past the limit",
     kLeadingSpaces + "\"" + letters(kMaxLength) + "\"",
     "I",
     {"I!"}},
    {"quoted spaces at the limit",
     kLeadingSpaces + "\"" + spaces(kMaxLength - 1) + "\",b",
     "II",
     {"I:" + spaces(kMaxLength - 1), "I:b"}},
    {"quoted spaces past the limit",
     kLeadingSpaces + "\"" + spaces(kMaxLength) + "\"",
     "I",
     {"I!"}},
    {"quoted NULs at the limit",
     kLeadingSpaces + "\"" + letters(300) + kNuls + letters(kMaxLength - 301) + "\",b",
     "II",
     {"I:" + letters(kMaxLength - 1), "I:b"}},
    {"quoted NULs past the limit",
     kLeadingSpaces + "\"" + letters(300) + kNuls + letters(kMaxLength - 300) + "\"",
     "I",
     {"I!"}},
    {"a line of letters at the limit",
     kLeadingNuls + letters(kMaxLength) + "\r\nb",
     "LL",
     {"L:" + letters(kMaxLength), "L:b"}},
    {"a line of letters past the limit", kLeadingNuls + letters(kMaxLength + 1), "L", {"L!"}},
    {"a line of spaces at the limit",
     kLeadingNuls + spaces(kMaxLength) + "\r\nb",
     "LL",
     {"L:" + spaces(kMaxLength), "L:b"}},
    {"a line of spaces past the limit", kLeadingNuls + spaces(kMaxLength + 1), "L", {"L!"}},
    {"a line with NULs at the limit",
     kLeadingNuls + letters(300) + kNuls + letters(kMaxLength - 300) + "\r\nb",
     "LL",
     {"L:" + letters(kMaxLength), "L:b"}},
    {"a line with NULs past the limit",
     kLeadingNuls + letters(300) + kNuls + letters(kMaxLength - 299),
     "L",
     {"L!"}},
    // readItemWithin takes at most kMaxLength characters here, whatever they are
    {"an item's start after spaces, within reach",
     kEmptyLine + spaces(kMaxLength - 1) + "x",
     "LS",
     {"L:", "S:x"}},
    {"an item's start after spaces, out of reach",
     kEmptyLine + spaces(kMaxLength) + "x",
     "LSL",
     {"L:", "S-", "L:x"}},
    {"an item's start after NULs, within reach",
     kEmptyLine + string(kMaxLength - 1, '\0') + "x",
     "LS",
     {"L:", "S:x"}},
    {"an item's start after NULs, out of reach",
     kEmptyLine + string(kMaxLength, '\0') + "x",
     "LSL",
     {"L:", "S:", "L:x"}},
    {"an item's start after LFs, within reach",
     kEmptyLine + string(kMaxLength - 1, '\n') + "x",
     "LS",
     {"L:", "S:x"}},
    {"an item's start after LFs, out of reach",
     kEmptyLine + string(kMaxLength, '\n') + "x",
     "LSL",
     {"L:", "S:", "L:x"}},
    {"an item's start of letters",
     kEmptyLine + letters(kMaxLength + 1),
     "LSL",
     {"L:", "S:" + letters(kMaxLength), "L:a"}},
    {"a quoted item's start",
     kEmptyLine + "\"" + letters(kMaxLength) + "\"",
     "LSL",
     {"L:", "S:" + letters(kMaxLength - 1), "L:a\""}},
    {"reads within one reach share it",
     "abc,def,ghijkl,m",
     "WWWWL",
     {"W:abc", "W:def", "W:ghij", "W-", "L:kl,m"}},
    // Special bytes on the boundary between the first and second block
    {"CR at 512, LF at 513", kFill + "\r\nb", "LLE", {"L:" + kFill, "L:b", "E:1"}},
    {"CR at 512, LF at 513, items", kFill + "\r\nb", "II", {"I:" + kFill, "I:b"}},
    {"quote at 512", string(511, ' ') + "\"q,r\",s", "II", {"I:q,r", "I:s"}},
    {"comma at 512", kFill + ",b", "II", {"I:" + kFill, "I:b"}},
    {"byte 26 at 512",
     kFill + "\x1a"
             "b",
     "LE",
     {"L:" + kFill, "E:1"}},
    {"NUL at 512", kFill + string("\0b", 2), "L", {"L:" + kFill + "b"}},
    {"LF at 512, CR at 513", kFill + "\n\rb\r\n", "L", {"L:" + kFill + "\n\rb"}},
    {"file of exactly 512 bytes", kFill + "\r", "LE", {"L:" + kFill, "E:1"}},
};

TEST(TextReader, ReadsAsTheRulesSayWhateverTheBlockSize) {
  for (const auto& c : kCases) {
    for (const std::size_t chunk : {512, 1, 2, 3, 7, 511}) {
      EXPECT_EQ(drive(c.bytes, c.ops, chunk), c.expected) << c.label << ", blocks of " << chunk;
    }
  }
}

TEST(TextReader, FetchesBlocksOf512Bytes) {
  FakeFileSystem files;
  files.files["in"].bytes = string(1100, 'a');
  TextReader reader(files, "in");
  reader.readLine();
  const std::vector<string> expected = {"open-read in", "read 512", "read 512", "read 76",
                                        "read 0"};
  EXPECT_EQ(files.calls, expected);
}

TEST(TextReader, ErrorsNameTheFile) {
  FakeFileSystem files;
  files.files["in"].bytes = string(2000, 'a');
  files.readErrorAfter = 600;
  TextReader reader(files, "in");
  EXPECT_THROW(reader.readLine(), RunError);

  FakeFileSystem other;
  other.files["long"].bytes = kPastMax;
  TextReader longReader(other, "long");
  EXPECT_EQ(messageOf([&] { longReader.readLine(); }),
            "long: a line is longer than 32766 characters");
  EXPECT_THROW(TextReader(other, "absent"), RunError);
}

TEST(TextReader, CloseReleasesTheFile) {
  FakeFileSystem files;
  files.files["in"] = {"x"};
  TextReader reader(files, "in");
  EXPECT_EQ(files.openFiles, 1);
  reader.close();
  EXPECT_EQ(files.openFiles, 0);
}

}  // namespace
}  // namespace brellnx::test
