#ifndef BRELLNX_INPUT_NOTICES_H_
#define BRELLNX_INPUT_NOTICES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brellnx {

// The words that tell a sysop what is wrong with an input file and how to mend it, shared by
// the warnings and the failures that the input files give. Each names a place in the file
// ("line 3", "item 1") and ends with the remedy, a command for `file` (brellnx.cfg or
// brellnx.dat) with this system's own tools.

// Line `line` held line feeds that no carriage return came before.
std::string loneLineFeeds(std::string_view file, std::size_t line);
// Line `line` ended with a carriage return that no line feed followed.
std::string loneCarriageReturn(std::string_view file, std::size_t line);
// The file starts with the bytes a UTF-8 byte-order mark is made of: it was saved as UTF-8,
// and the remedy converts the whole file, so that no warning of UTF-8 text need follow.
std::string byteOrderMark(std::string_view file);
// The text at `where` holds what looks like UTF-8.
std::string utf8Text(std::string_view file, std::string_view where);
// The text at `where` holds what looks like Windows-1252.
std::string windows1252Text(std::string_view file, std::string_view where);

// What a text's bytes outside ASCII are, for a file that may mix character sets.
enum class HighBytes {
  kNone,   // ASCII alone, the same in every one of them
  kUtf8,   // UTF-8 and nothing else, with one sequence of two or more bytes at least
  kOther,  // no UTF-8 sequence: code page 437, or another single-byte set
  kBoth,   // a UTF-8 sequence and a byte that belongs to none
};
HighBytes highBytesIn(std::string_view text);

// A file that mixes UTF-8 (first at `utf8Where`) with code page 437 (first at `otherWhere`),
// as an edit in a UTF-8 editor leaves it: the remedy converts only the UTF-8 lines.
std::string mixedText(std::string_view file, std::string_view utf8Where,
                      std::string_view otherWhere);
// The same where a single line or item, `bothWhere`, holds both, so that no command can tell
// its characters apart: the words say which lines are which instead.
std::string entangledText(std::string_view bothWhere, std::string_view utf8Where,
                          std::string_view otherWhere);

// "line 3", "lines 3 and 5", "lines 3, 5 and 9": `what` (line or item) for each number.
std::string numberList(std::string_view what, const std::vector<std::size_t>& numbers);

// Which UTF-16 a file's first bytes are, if any.
enum class Utf16 {
  kNone,
  kWithMark,      // a byte-order mark, in either order
  kLittleEndian,  // no mark, and NUL bytes at odd offsets beside ASCII ones
  kBigEndian,     // no mark, and NUL bytes at even offsets
};
Utf16 utf16In(std::string_view firstBytes);

// The file is UTF-16 in the order `order` (not kNone), which the reader, dropping its NUL
// bytes, takes for other text with line ends out of place.
std::string utf16Text(std::string_view file, Utf16 order);

// The note for the text at `where`, `value`, which the screens show as its first `width`
// characters: the value as an excerpt, then those characters in full.
std::string cutText(std::string_view where, std::string_view value, std::size_t width);

// True when `value` holds more than `width` characters before its trailing spaces.
bool longerThan(std::string_view value, std::size_t width);

// A value as a warning quotes it: in single quotes, its first 24 characters, made safe for the
// terminal and in its character set (shownData: a line feed or an escape shows as its glyph or
// as "^J", "^["), so that one warning stays one plain line.
std::string excerpt(std::string_view value);

// True when `text` holds a well-formed UTF-8 sequence of two or more bytes, which text in
// code page 437 hardly ever does. A byte-order mark at its start does not count.
bool looksLikeUtf8(std::string_view text);

// True when `text` holds, between two ASCII letters, a byte that Windows-1252 makes a small
// letter with an accent (Montr\xE9al, K\xF6ln) and code page 437 a Greek letter or a sign,
// which hardly ever stands there.
bool looksLikeWindows1252(std::string_view text);

// True when `text` starts with a UTF-8 byte-order mark.
bool startsWithByteOrderMark(std::string_view text);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_NOTICES_H_
