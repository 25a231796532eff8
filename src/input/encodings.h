#ifndef BRELLNX_INPUT_ENCODINGS_H_
#define BRELLNX_INPUT_ENCODINGS_H_

#include <cstddef>
#include <string_view>

namespace brellnx {

// Which character set an input file's bytes look like, for the warnings that tell a sysop
// that it is not code page 437 with CR LF line ends (their words are in common/messages.h).

// What a text's bytes outside ASCII are, for a file that may mix character sets.
enum class HighBytes {
  kNone,   // ASCII alone, the same in every one of them
  kUtf8,   // UTF-8 and nothing else, with one sequence of two or more bytes at least
  kOther,  // no UTF-8 sequence: code page 437, or another single-byte set
  kBoth,   // a UTF-8 sequence and a byte that belongs to none
};
HighBytes highBytesIn(std::string_view text);

// Which UTF-16 a file's first bytes are, if any.
enum class Utf16 {
  kNone,
  kWithMark,      // a byte-order mark, in either order
  kLittleEndian,  // no mark, and NUL bytes at odd offsets beside ASCII ones
  kBigEndian,     // no mark, and NUL bytes at even offsets
};
Utf16 utf16In(std::string_view firstBytes);

// True when `value` holds more than `width` characters before its trailing spaces.
bool longerThan(std::string_view value, std::size_t width);

// True when `text` holds a well-formed UTF-8 sequence of two or more bytes, which text in
// code page 437 hardly ever does. A byte-order mark at its start does not count.
bool looksLikeUtf8(std::string_view text);

// True when `text` holds, next to an ASCII letter, a byte that Windows-1252 makes a letter with
// an accent (Montr\xE9al, Malm\xF6 FF, \xC5land) and code page 437 a line, a block, a Greek
// letter or a sign, which hardly ever stands there; and no byte from 0x80 to 0x9F, where code
// page 437 has its accented letters and Windows-1252 hardly any. 0xE1 is left out: it is code
// page 437's sharp s, which stands between letters in German names (Stra\xE1burg). The
// warnings and --fix both tell Windows-1252 by this, so that they never disagree.
bool looksLikeWindows1252(std::string_view text);

// True when `text` starts with a UTF-8 byte-order mark.
bool startsWithByteOrderMark(std::string_view text);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_ENCODINGS_H_
