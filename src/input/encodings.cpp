#include "input/encodings.h"

#include "common/code_page_437.h"
#include "input/byte_runs.h"

namespace brellnx {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool asciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows-1252's letters with accents (À to ÿ), where code page 437 has lines, blocks, Greek
// letters and mathematical signs. 0xE1 is left out: it is code page 437's ß as well as its
// beta, and stands between letters in German names (Preußen).
bool windows1252Letter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0xC0 && byte != 0xE1;
}

// Where code page 437 has its accented letters (Ç to ƒ) and Windows-1252 only signs.
bool codePage437Letter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 && byte <= 0x9F;
}

// How many of the bytes at even offsets and at odd offsets of `bytes` are NUL, and how many
// ASCII characters other than NUL stand beside them.
struct NulCount {
  std::size_t even = 0;
  std::size_t odd = 0;
  std::size_t pairs = 0;
};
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
  return side >= 2 && 2 * side >= pairs && 8 * other <= side;
}

}  // namespace

HighBytes highBytesIn(std::string_view text) {
  bool utf8 = false;
  bool other = false;
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      at += asciiRun(text.substr(at));
    } else if (const std::size_t length = utf8SequenceLength(text.substr(at))) {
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

Utf16 utf16In(std::string_view firstBytes) {
  if (firstBytes.starts_with("\xFF\xFE") || firstBytes.starts_with("\xFE\xFF"))
    return Utf16::kWithMark;
  const NulCount nuls = nulsIn(firstBytes);
  if (mostlyOnOneSide(nuls.odd, nuls.even, nuls.pairs)) return Utf16::kLittleEndian;
  if (mostlyOnOneSide(nuls.even, nuls.odd, nuls.pairs)) return Utf16::kBigEndian;
  return Utf16::kNone;
}

bool longerThan(std::string_view value, std::size_t width) {
  return value.find_last_not_of(' ') + 1 > width;
}

bool looksLikeUtf8(std::string_view text) {
  if (startsWithByteOrderMark(text)) text.remove_prefix(kByteOrderMark.size());
  // A sequence starts at a byte from 128 up: the ASCII between them is passed at once.
  for (std::size_t at = 0; at < text.size(); ++at) {
    at += asciiRun(text.substr(at));
    if (at < text.size() && utf8SequenceLength(text.substr(at)) != 0) return true;
  }
  return false;
}

bool looksLikeWindows1252(std::string_view text) {
  // Such a letter is a byte from 128 up: the ASCII between them is passed at once.
  bool found = false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    at += asciiRun(text.substr(at));
    if (at == text.size()) break;
    // A UTF-8 sequence says the text is UTF-8: Windows-1252 hardly ever makes one (Ã©).
    if (codePage437Letter(text[at]) || utf8SequenceLength(text.substr(at)) != 0) return false;
    const bool letterBefore = at > 0 && asciiLetter(text[at - 1]);
    const bool letterAfter = at + 1 < text.size() && asciiLetter(text[at + 1]);
    if (windows1252Letter(text[at]) && (letterBefore || letterAfter)) found = true;
  }
  return found;
}

bool startsWithByteOrderMark(std::string_view text) { return text.starts_with(kByteOrderMark); }

}  // namespace brellnx
