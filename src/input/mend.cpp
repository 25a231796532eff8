#include "input/mend.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/code_page_437.h"
#include "input/encodings.h"

namespace brellnx {
namespace {

constexpr char kEndOfText = 26;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kCrLf = "\r\n";

bool asciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

// The letters of U+00C0 to U+017F without their accents (Ø as O, Ł as L), '?' where none is
// a plain letter (Æ, ß, Þ): what a letter that code page 437 lacks is written as.
constexpr std::string_view kLatin1Letters =
    "AAAAAA?CEEEEIIIIDNOOOOO?OUUUUY??aaaaaa?ceeeeiiiidnooooo?ouuuuy?y";
constexpr std::string_view kLatinExtendedALetters =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKk?LlLlLlL"
    "lLlNnNnNn???OoOoOo??RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz?";

// What code page 437 writes `c` as: its own byte where it has the character, otherwise the
// nearest letter without its accent, or the ASCII form of a typographic quote or dash, or '?'.
// `exact` is false for the latter.
char toCodePage437(char32_t c, bool& exact) {
  exact = true;
  if (c < 0x80) return static_cast<char>(c);
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    if (codePage437Glyph(static_cast<unsigned char>(byte)) == c) return static_cast<char>(byte);
  }
  exact = false;
  if (c >= 0xC0 && c < 0x100) return kLatin1Letters[c - 0xC0];
  if (c >= 0x100 && c < 0x180) return kLatinExtendedALetters[c - 0x100];
  if (c == 0x218 || c == 0x21A) return c == 0x218 ? 'S' : 'T';  // Romanian's comma letters
  if (c == 0x219 || c == 0x21B) return c == 0x219 ? 's' : 't';
  if (c >= 0x2018 && c <= 0x201B) return '\'';
  if (c >= 0x201C && c <= 0x201F) return '"';
  if (c >= 0x2010 && c <= 0x2015) return '-';
  return '?';
}

// True when a text that holds `c` in UTF-8 reads better so than as code page 437: a character
// that code page 437 has, or a letter or sign of a European language. U+0202 (the bytes of code
// page 437's "╚é") is neither.
bool plausible(char32_t c) {
  bool exact = false;
  toCodePage437(c, exact);
  return exact || (c >= 0xA0 && c < 0x180) || (c >= 0x218 && c <= 0x21B) ||
         (c >= 0x370 && c < 0x500) || (c >= 0x2010 && c <= 0x2027) || c == 0x20AC || c == 0x2122;
}

// The code point of the well-formed UTF-8 sequence of `length` bytes at the start of `text`.
char32_t codePointAt(std::string_view text, std::size_t length) {
  static constexpr std::array<unsigned char, 5> kLeadBits = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t c = byteOf(text[0]) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byteOf(text[i]) & 0x3F);
  return c;
}

// Calls `each` with every UTF-8 sequence of `text`, and returns false when a byte from 128 up
// belongs to none.
template <typename Each>
bool forEachSequence(std::string_view text, Each each) {
  bool whole = true;
  for (std::size_t at = 0; at < text.size();) {
    if (byteOf(text[at]) < 0x80) {
      ++at;
    } else if (const std::size_t length = utf8SequenceLength(text.substr(at))) {
      each(codePointAt(text.substr(at), length));
      at += length;
    } else {
      whole = false;
      ++at;
    }
  }
  return whole;
}

// How a line's (or an item's) letters are written.
enum class Letters { kAscii, kUtf8, kWindows1252, kCodePage437, kMixed };

// A byte that Windows-1252 makes an accented letter standing next to an ASCII letter.
bool windows1252LetterBesideALetter(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char byte = byteOf(text[at]);
    if (byte < 0xC0 || byte == 0xE1) continue;
    if ((at > 0 && asciiLetter(text[at - 1])) ||
        (at + 1 < text.size() && asciiLetter(text[at + 1])))
      return true;
  }
  return false;
}

Letters lettersOf(std::string_view text) {
  const HighBytes high = highBytesIn(text);
  if (high == HighBytes::kNone) return Letters::kAscii;
  bool allPlausible = true;
  forEachSequence(text, [&](char32_t c) { allPlausible = allPlausible && plausible(c); });
  if (high == HighBytes::kUtf8 && allPlausible) return Letters::kUtf8;
  if (high == HighBytes::kBoth && allPlausible) return Letters::kMixed;
  if (looksLikeWindows1252(text)) return Letters::kWindows1252;
  const bool codePage437Letters = std::any_of(
      text.begin(), text.end(), [](char c) { return byteOf(c) >= 0x80 && byteOf(c) <= 0x9F; });
  if (codePage437Letters && windows1252LetterBesideALetter(text)) return Letters::kMixed;
  return Letters::kCodePage437;
}

// True when `text`, left as code page 437, holds a byte from 128 up beside an ASCII letter
// that is no code page 437 letter (0x80 to 0xA5, and its sharp s).
bool worthALook(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const unsigned char byte = byteOf(text[at]);
    if (byte <= 0xA5 || byte == 0xE1) continue;
    if ((at > 0 && asciiLetter(text[at - 1])) ||
        (at + 1 < text.size() && asciiLetter(text[at + 1])))
      return true;
  }
  return false;
}

// How a converted text may be written: in brellnx.cfg a double quote starts and ends an item,
// so a typographic double quote there is written as a single one, and the items stay where the
// reader finds them.
enum class Quotes { kAny, kNoneMade };

// Appends `c` in code page 437, noting a letter that it lacks.
void appendConverted(std::string& out, char32_t c, std::size_t line, MendReport& report,
                     Quotes quotes) {
  bool exact = true;
  char written = toCodePage437(c, exact);
  if (!exact && written == '"' && quotes == Quotes::kNoneMade) written = '\'';
  out += written;
  if (!exact) report.replaced.push_back({.line = line, .letter = c, .written = written});
}

// `text`, line (or item) `line`, told and converted on its own.
std::string convertedOnce(std::string_view text, std::size_t line, MendReport& report,
                          Quotes quotes) {
  std::string out;
  switch (lettersOf(text)) {
    case Letters::kAscii:
      return std::string(text);
    case Letters::kUtf8:
      ++report.fromUtf8;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = std::max<std::size_t>(1, utf8SequenceLength(text.substr(at)));
        const char32_t c = length == 1 ? byteOf(text[at]) : codePointAt(text.substr(at), length);
        appendConverted(out, c, line, report, quotes);
        at += length;
      }
      return out;
    case Letters::kWindows1252:
      // No byte from 0x80 to 0x9F: the rest is ISO-8859-1, each byte its code point.
      ++report.fromWindows1252;
      for (const char c : text) appendConverted(out, byteOf(c), line, report, quotes);
      return out;
    case Letters::kMixed:
      report.mixedLines.push_back(line);
      return std::string(text);
    case Letters::kCodePage437:
      break;
  }
  if (worthALook(text)) report.lookAtLines.push_back(line);
  return std::string(text);
}

// As convertedOnce, for a line whose converted form is told as code page 437: a line is never
// converted twice, by this mend or the next one.
std::string converted(std::string_view text, std::size_t line, MendReport& report, Quotes quotes) {
  MendReport own;
  std::string out = convertedOnce(text, line, own, quotes);
  const bool convertedNow = own.fromUtf8 + own.fromWindows1252 != 0;
  if (convertedNow) {
    const Letters again = lettersOf(out);
    if (again != Letters::kAscii && again != Letters::kCodePage437) {
      report.unsureLines.push_back(line);
      return std::string(text);
    }
  }
  report.fromUtf8 += own.fromUtf8;
  report.fromWindows1252 += own.fromWindows1252;
  report.replaced.insert(report.replaced.end(), own.replaced.begin(), own.replaced.end());
  report.mixedLines.insert(report.mixedLines.end(), own.mixedLines.begin(), own.mixedLines.end());
  report.lookAtLines.insert(report.lookAtLines.end(), own.lookAtLines.begin(),
                            own.lookAtLines.end());
  return out;
}

// --- UTF-16 ---

// Which order a UTF-16 text's code units are in, and where they start.
struct Utf16Layout {
  bool littleEndian = true;
  std::size_t start = 0;
};

std::optional<Utf16Layout> utf16Layout(std::string_view bytes) {
  switch (utf16In(bytes)) {
    case Utf16::kWithMark:
      return Utf16Layout{.littleEndian = bytes.starts_with("\xFF\xFE"), .start = 2};
    case Utf16::kLittleEndian:
      return Utf16Layout{.littleEndian = true, .start = 0};
    case Utf16::kBigEndian:
      return Utf16Layout{.littleEndian = false, .start = 0};
    case Utf16::kNone:
      break;
  }
  return std::nullopt;
}

// The UTF-16 text in code page 437, a pair of surrogates as the one character it makes; an odd
// last byte is dropped. Lines are counted at each LF, and at each CR with no LF after it.
std::string fromUtf16(std::string_view bytes, const Utf16Layout& layout, MendReport& report,
                      Quotes quotes) {
  std::string out;
  std::size_t line = 1;
  const auto unitAt = [&](std::size_t at) {
    const unsigned low = byteOf(bytes[at + (layout.littleEndian ? 0 : 1)]);
    const unsigned high = byteOf(bytes[at + (layout.littleEndian ? 1 : 0)]);
    return static_cast<char32_t>(high << 8 | low);
  };
  for (std::size_t at = layout.start; at + 1 < bytes.size(); at += 2) {
    char32_t c = unitAt(at);
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size()) {
      const char32_t next = unitAt(at + 2);
      if (next >= 0xDC00 && next < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        at += 2;
      }
    }
    appendConverted(out, c, line, report, quotes);
    if (c == '\n' || (c == '\r' && (at + 3 >= bytes.size() || unitAt(at + 2) != '\n'))) ++line;
  }
  return out;
}

// --- Lines and items ---

// The text split at its line ends and joined again with CR LF; each line's start in the
// joined text is noted.
struct Joined {
  std::string text;
  std::vector<std::size_t> lineStarts;
  bool lineEndsMade = false;
};

Joined joinedWithCrLf(std::string_view body) {
  Joined joined;
  std::size_t at = 0;
  while (at < body.size()) {
    joined.lineStarts.push_back(joined.text.size());
    const std::size_t end = std::min(body.find_first_of("\r\n", at), body.size());
    joined.text += body.substr(at, end - at);
    if (end == body.size()) break;
    // CRs and then a LF are one line end (CR CR LF: a file converted twice); CRs with no LF
    // after them end a line each.
    std::size_t next = end;
    while (next < body.size() && body[next] == '\r') ++next;
    if (next < body.size() && body[next] == '\n') {
      if (next - end != 1 || body[end] != '\r') joined.lineEndsMade = true;
      at = next + 1;
    } else {
      joined.lineEndsMade = true;
      at = end + 1;
    }
    joined.text += kCrLf;
  }
  return joined;
}

// Where item `index` (from 0) of a configuration with CR LF line ends stands, as the reader
// takes items: spaces before it skipped, a quoted item up to its closing quote, an unquoted one
// up to a comma or a line end.
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
};

std::vector<Span> itemSpans(std::string_view text, std::size_t count) {
  std::vector<Span> spans;
  std::size_t at = 0;
  const auto endOfLine = [&] {
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  };
  while (spans.size() < count) {
    while (at < text.size() && text[at] == ' ') ++at;
    if (at == text.size()) break;
    Span span{.start = at, .end = at};
    if (text[at] == '"') {
      span.end = std::min(text.find('"', at + 1), text.size());
      at = std::min(span.end + 1, text.size());
      while (at < text.size() && text[at] == ' ') ++at;
      if (at < text.size() && text[at] == ',') {
        ++at;
      } else {
        endOfLine();
      }
    } else {
      span.end = std::min(text.find_first_of(",\r", at), text.size());
      at = span.end;
      if (at < text.size() && text[at] == ',') {
        ++at;
      } else {
        endOfLine();
      }
    }
    spans.push_back(span);
  }
  return spans;
}

// The line (from 1) of the joined text that `offset` stands on.
std::size_t lineAt(const Joined& joined, std::size_t offset) {
  return static_cast<std::size_t>(
      std::upper_bound(joined.lineStarts.begin(), joined.lineStarts.end(), offset) -
      joined.lineStarts.begin());
}

// The joined text with the parts that `kind` converts converted: every line of the score file,
// items 1 and 5 of the configuration.
std::string convertedText(const Joined& joined, InputKind kind, MendReport& report) {
  std::vector<Span> parts;
  if (kind == InputKind::kScores) {
    // Each line ends where its CR LF stands; the last one may have none.
    for (const std::size_t start : joined.lineStarts) {
      parts.push_back(
          {.start = start, .end = std::min(joined.text.find(kCrLf, start), joined.text.size())});
    }
  } else {
    const std::vector<Span> items = itemSpans(joined.text, 5);
    if (!items.empty()) parts.push_back(items[0]);
    if (items.size() == 5) parts.push_back(items[4]);
  }
  std::string out;
  std::size_t at = 0;
  for (const Span& part : parts) {
    out += std::string_view(joined.text).substr(at, part.start - at);
    out += converted(std::string_view(joined.text).substr(part.start, part.end - part.start),
                     lineAt(joined, part.start), report,
                     kind == InputKind::kConfiguration ? Quotes::kNoneMade : Quotes::kAny);
    at = part.end;
  }
  out += std::string_view(joined.text).substr(at);
  return out;
}

// The lines of a text joined with CR LF that a mend would convert again, told as another
// character set than code page 437.
std::vector<std::size_t> linesToldAgain(std::string_view text) {
  std::vector<std::size_t> lines;
  std::size_t line = 1;
  for (std::size_t at = 0; at < text.size(); ++line) {
    const std::size_t end = std::min(text.find(kCrLf, at), text.size());
    const Letters letters = lettersOf(text.substr(at, end - at));
    if (letters != Letters::kAscii && letters != Letters::kCodePage437) lines.push_back(line);
    at = end + kCrLf.size();
  }
  return lines;
}

}  // namespace

MendedText mendText(std::string_view bytes, InputKind kind) {
  const std::string_view original = bytes;
  MendedText mended;
  MendReport& report = mended.report;
  const Quotes quotes = kind == InputKind::kConfiguration ? Quotes::kNoneMade : Quotes::kAny;
  std::string decoded;
  if (const std::optional<Utf16Layout> layout = utf16Layout(bytes)) {
    decoded = fromUtf16(bytes, *layout, report, quotes);
    report.fromUtf16 = true;
    bytes = decoded;
  } else if (bytes.starts_with(kByteOrderMark)) {
    bytes.remove_prefix(kByteOrderMark.size());
    report.markRemoved = true;
  }
  const std::size_t endOfText = std::min(bytes.find(kEndOfText), bytes.size());
  const Joined joined = joinedWithCrLf(bytes.substr(0, endOfText));
  report.lineEndsMade = joined.lineEndsMade;
  if (report.fromUtf16) {
    // A UTF-16 file is converted as a whole, so a line of it that would then be told as
    // another character set leaves the whole file as it is: it is never converted twice.
    if (std::vector<std::size_t> again = linesToldAgain(joined.text); !again.empty()) {
      MendedText left{.bytes = std::string(original), .report = {}};
      left.report.unsureLines = std::move(again);
      return left;
    }
    mended.bytes = joined.text;
  } else {
    mended.bytes = convertedText(joined, kind, report);
  }
  mended.bytes += bytes.substr(endOfText);
  return mended;
}

bool mendConvertsLine(std::string_view line) {
  MendReport report;
  converted(line, 1, report, Quotes::kAny);
  return report.fromUtf8 + report.fromWindows1252 != 0;
}

}  // namespace brellnx
