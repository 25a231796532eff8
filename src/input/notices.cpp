/*
 * Recognizes text saved in another character set or with other line ends, and words the warnings
 * about it. The recognizers work on bytes alone: sequenceAt finds UTF-8, a count of NULs on either
 * side of each byte pair finds UTF-16, and accented letters between ASCII letters suggest
 * Windows-1252. The builders take a file name and a place that the caller has found, and many end
 * with the command from mendingAdvice. No state is kept between calls.
 */
#include "input/notices.h"

#include "common/terminal_text.h"
#include "input/mending.h"

namespace brellnx {
namespace {

// U+FEFF in UTF-8. It is itself a well-formed three-byte sequence, which is why looksLikeUtf8 has
// to step over it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The shared end of both line-end warnings. It may say that repeating is safe, unlike the
// conversions, whose texts say "once".
std::string crLfLineEnds(std::string_view file) {
  return "give the file CR LF line ends (safe to repeat) " +
         mendingAdvice(Mending::kCrLfLineEnds, file);
}

std::string numbered(std::string_view what, std::size_t number) {
  std::string text(what);
  text += ' ';
  text += std::to_string(number);
  return text;
}

// The text says "once" because a second run would read code page 437 bytes as the old character
// set: é goes from 0xE9 to 0x82, which Windows-1252 reads as a low quotation mark.
std::string otherCharacterSet(std::string_view where, std::string_view name, Mending mending,
                              std::string_view file) {
  return std::string(where) + " holds text that looks like " + std::string(name) +
         ", which callers' code page 437 shows as other characters; convert the file from " +
         std::string(name) + " to code page 437, once, " + mendingAdvice(mending, file);
}

// `value` in single quotes with `more` before the closing one, made safe for the terminal and
// in its character set, so that the text stays one plain line and acts on nothing.
std::string quoted(std::string_view value, std::string_view more) {
  // `more` is added without passing through shownData, so it must be fixed text of the program's
  // own and never part of an input.
  std::string text = "'";
  text += shownData(value);
  text += more;
  text += '\'';
  return text;
}

bool continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// Compared by range, so the answer depends on no locale and a negative char does no harm.
bool asciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows-1252's small letters with accents (à to ÿ), where code page 437 has Greek letters
// and mathematical signs. 0xE1 is left out: it is code page 437's ß as well as its beta, and
// stands between letters in German names (Preußen).
bool windows1252SmallLetter(char c) {
  // Where char is signed, 0xE9 is -23 and would fail the comparison without this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0xE0 && byte != 0xE1;
}

// The length of the well-formed UTF-8 sequence of two or more bytes at the start of `text`,
// or 0 when there is none.
std::size_t sequenceAt(std::string_view text) {
  // `text` must not be empty, as its first byte is read before the size is looked at; the callers
  // here pass a rest that starts inside the text.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // Four lead bytes narrow this range: 0xE0 and 0xF0 to shut out forms longer than needed, 0xED to
  // shut out surrogates, and 0xF4 to stay within U+10FFFF. Leads 0xC0 and 0xC1 could begin only
  // overlong forms, so they match no branch and leave the length 0.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // Comes before the second byte is read. A sequence cut off by the end of the text counts as
  // none.
  if (length == 0 || text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!continuation(byte(i))) return 0;
  }
  return length;
}

// How many of the bytes at even offsets and at odd offsets of `bytes` are NUL, and how many
// ASCII characters other than NUL stand beside them.
struct NulCount {
  std::size_t even = 0;
  std::size_t odd = 0;
  // Counts each whole pair, whatever it holds, as the total that the NULs are measured against.
  std::size_t pairs = 0;
};
// A pair of two NULs adds to `pairs` alone, since it speaks for neither byte order. An odd last
// byte is ignored.
NulCount nulsIn(std::string_view bytes) {
  NulCount count;
  for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
    ++count.pairs;
    if (bytes[at] == '\0' && bytes[at + 1] != '\0') ++count.even;
    if (bytes[at + 1] == '\0' && bytes[at] != '\0') ++count.odd;
  }
  return count;
}

// NUL beside most characters on one side and hardly ever on the other: text in UTF-16 that is
// mostly ASCII, which text in code page 437 never is.
bool mostlyOnOneSide(std::size_t side, std::size_t other, std::size_t pairs) {
  // At least two NULs on the side, in at least half of the pairs, with at most one on the other
  // side for every eight. "Lions", CR LF and "21" in little-endian order give 9 of 9 at odd
  // offsets and none at even ones, which passes; with 7 on one side, a single NUL on the other is
  // too many.
  return side >= 2 && 2 * side >= pairs && 8 * other <= side;
}

}  // namespace

// A recognized sequence is skipped whole, so that its later bytes are not counted as other high
// bytes. In "K\xC3\xB6ln \x94" the pair sets `utf8` and 0x94 sets `other`, which gives kBoth.
HighBytes highBytesIn(std::string_view text) {
  bool utf8 = false;
  bool other = false;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
    } else if (const std::size_t length = sequenceAt(text.substr(at))) {
      utf8 = true;
      at += length;
    } else {
      other = true;
      ++at;
    }
  }
  if (utf8) return other ? HighBytes::kBoth : HighBytes::kUtf8;
  return other ? HighBytes::kOther : HighBytes::kNone;
}

std::string mixedText(std::string_view file, std::string_view utf8Where,
                      std::string_view otherWhere) {
  return std::string(utf8Where) + " holds text that looks like UTF-8, and " +
         std::string(otherWhere) +
         " text in code page 437 (an edit made in a UTF-8 editor), so converting the whole file "
         "would stop at the first code page 437 letter; convert only the lines that are UTF-8, "
         "once, " +
         mendingAdvice(Mending::kFromUtf8ByLine, file);
}

// Either of the last two places may be empty, and the sentence closes up around it: the code page
// 437 part opens its own clause when no UTF-8 part stands before it.
std::string entangledText(std::string_view bothWhere, std::string_view utf8Where,
                          std::string_view otherWhere) {
  std::string text = std::string(bothWhere) +
                     " mixes UTF-8 and code page 437 text (an edit made in a UTF-8 editor), so no "
                     "command can tell which of its characters to convert";
  if (!utf8Where.empty()) text += "; UTF-8 stands on " + std::string(utf8Where);
  if (!otherWhere.empty())
    text += (utf8Where.empty() ? "; code page 437 stands on " : ", and code page 437 on ") +
            std::string(otherWhere);
  return text +
         "; retype the letters outside ASCII on those lines in an editor set to code page 437";
}

std::string numberList(std::string_view what, const std::vector<std::size_t>& numbers) {
  std::string text(what);
  if (numbers.size() > 1) text += 's';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += i == 0 ? " " : i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

// `firstBytes` must start at the start of the file, or even and odd offsets change places. A mark
// decides at once; without one, ASCII letters have their NUL second in little-endian order and
// first in big-endian order. Empty input gives kNone.
Utf16 utf16In(std::string_view firstBytes) {
  if (firstBytes.starts_with("\xFF\xFE") || firstBytes.starts_with("\xFE\xFF"))
    return Utf16::kWithMark;
  const NulCount nuls = nulsIn(firstBytes);
  if (mostlyOnOneSide(nuls.odd, nuls.even, nuls.pairs)) return Utf16::kLittleEndian;
  if (mostlyOnOneSide(nuls.even, nuls.odd, nuls.pairs)) return Utf16::kBigEndian;
  return Utf16::kNone;
}

// The two choices below must stay in step, so that the order named is the one the command converts
// from. kNone would end up as big-endian in both.
std::string utf16Text(std::string_view file, Utf16 order) {
  const Mending mending = order == Utf16::kWithMark       ? Mending::kFromUtf16
                          : order == Utf16::kLittleEndian ? Mending::kFromUtf16Le
                                                          : Mending::kFromUtf16Be;
  const char* const kind = order == Utf16::kWithMark       ? "with a byte-order mark"
                           : order == Utf16::kLittleEndian ? "little-endian"
                                                           : "big-endian";
  return std::string("the file is saved as UTF-16 (") + kind +
         "), two bytes to a character, which is read here as a NUL byte beside each letter and "
         "line ends out of place; convert it to code page 437 with CR LF line ends, once, " +
         mendingAdvice(mending, file);
}

std::string loneLineFeeds(std::string_view file, std::size_t line) {
  return numbered("line", line) +
         " holds line feeds without carriage returns, so its lines read as one; " +
         crLfLineEnds(file);
}

std::string loneCarriageReturn(std::string_view file, std::size_t line) {
  return numbered("line", line) +
         " ends with a carriage return that no line feed follows (a file converted twice, or "
         "old Mac line ends), so an empty line or item follows it; " +
         crLfLineEnds(file);
}

// One command both removes the mark and converts, so the sysop need not do two steps in the right
// order.
std::string byteOrderMark(std::string_view file) {
  return "the file starts with a UTF-8 byte-order mark, which callers see as three odd "
         "characters: it was saved as UTF-8; remove the mark and convert the file from UTF-8 to "
         "code page 437, once, " +
         mendingAdvice(Mending::kFromUtf8AndMark, file);
}

std::string utf8Text(std::string_view file, std::string_view where) {
  return otherCharacterSet(where, "UTF-8", Mending::kFromUtf8, file);
}

std::string windows1252Text(std::string_view file, std::string_view where) {
  return otherCharacterSet(where, "Windows-1252", Mending::kFromWindows1252, file);
}

std::string excerpt(std::string_view value) {
  // Counted in bytes of the value before shownData, so 24 bytes are shown whole and 25 are shown
  // as the first 24 with "..." behind them.
  constexpr std::size_t kShown = 24;
  return value.size() > kShown ? quoted(value.substr(0, kShown), "...") : quoted(value, "");
}

// The whole value is shortened by excerpt, but the part that callers will see is given in full,
// however wide it is.
std::string cutText(std::string_view where, std::string_view value, std::size_t width) {
  return std::string(where) + ", " + excerpt(value) + ", shows as its first " +
         std::to_string(width) + " characters, " + quoted(value.substr(0, width), "");
}

bool longerThan(std::string_view value, std::size_t width) {
  // Trailing spaces do not count: "abc  " has its last other character at index 2, so its length
  // is 3. For an empty value or one of spaces alone, npos + 1 wraps to 0, which is longer than no
  // width.
  return value.find_last_not_of(' ') + 1 > width;
}

// The mark is dropped first, as it would otherwise make any marked text look like UTF-8 even when
// the rest is plain ASCII. One sequence is enough for true; highBytesIn tells whether other high
// bytes stand beside it.
bool looksLikeUtf8(std::string_view text) {
  if (startsWithByteOrderMark(text)) text.remove_prefix(kByteOrderMark.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (sequenceAt(text.substr(at)) != 0) return true;
  }
  return false;
}

bool looksLikeWindows1252(std::string_view text) {
  // Starts at the second byte and ends before the last, so both neighbours exist. "Qu\xE9bec" is
  // recognized, while "Malm\xF6 FF" is not, because a space follows the letter.
  for (std::size_t at = 1; at + 1 < text.size(); ++at) {
    if (windows1252SmallLetter(text[at]) && asciiLetter(text[at - 1]) && asciiLetter(text[at + 1]))
      return true;
  }
  return false;
}

bool startsWithByteOrderMark(std::string_view text) { return text.starts_with(kByteOrderMark); }

}  // namespace brellnx
