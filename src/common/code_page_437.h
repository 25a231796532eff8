#ifndef BRELLNX_COMMON_CODE_PAGE_437_H_
#define BRELLNX_COMMON_CODE_PAGE_437_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace brellnx {

// The character that code page 437 draws for `byte` on the PC's screen, as a Unicode code
// point: the control bytes too, which the PC's screen draws as glyphs (a smiling face for 1,
// an arrow for ESC). Byte 0 draws as a blank.
char32_t codePage437Glyph(unsigned char byte);

// Appends code point `c` (below U+10000) to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t c);

// The length of the well-formed UTF-8 character of two or more bytes that `text` starts with,
// or 0 where it starts with none: an ASCII byte, a lone continuation byte, 0xC0, 0xC1 or 0xF5
// to 0xFF, an overlong form, a surrogate, a code point past U+10FFFF, or a character cut short.
std::size_t utf8SequenceLength(std::string_view text);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_CODE_PAGE_437_H_
