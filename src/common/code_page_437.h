#ifndef BRELLNX_COMMON_CODE_PAGE_437_H_
#define BRELLNX_COMMON_CODE_PAGE_437_H_

#include <string>

namespace brellnx {

// The character that code page 437 draws for `byte` on the PC's screen, as a Unicode code
// point: the control bytes too, which the PC's screen draws as glyphs (a smiling face for 1,
// an arrow for ESC). Byte 0 draws as a blank.
char32_t codePage437Glyph(unsigned char byte);

// Appends code point `c` (below U+10000) to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_CODE_PAGE_437_H_
