#ifndef BRELLNX_INPUT_MENDING_H_
#define BRELLNX_INPUT_MENDING_H_

#include <string>
#include <string_view>

#include "input/encodings.h"

namespace brellnx {

// What an input file needs done to it.
enum class Mending {
  kCrLfLineEnds,     // every line end made CR LF, from LF alone or CR alone or CRs before LF
  kFromUtf8,         // converted from UTF-8 to code page 437
  kFromUtf8AndMark,  // the same, with the byte-order mark at its start removed first
  kFromWindows1252,  // converted from Windows-1252 to code page 437
  kFromUtf8ByLine,   // each line that is UTF-8 converted to code page 437, the others kept
  // Converted from UTF-16 to code page 437 with CR LF line ends: a file that starts with a
  // byte-order mark (which goes), or one without it in little-endian or big-endian order.
  kFromUtf16,
  kFromUtf16Le,
  kFromUtf16Be,
};

// How the sysop does `mending` to `file`, a plain name in the current directory that needs no
// quoting, with this system's own tools, as the end of a sentence: "with this command: ..."
// and the whole command, which can be copied as it stands. kCrLfLineEnds's command is safe to
// repeat; the conversions are for a file that has not been converted yet.
std::string mendingAdvice(Mending mending, std::string_view file);

// The warning for `file` in UTF-16 in the order `order` (not kNone), with its conversion.
std::string utf16Warning(Utf16 order, std::string_view file);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_MENDING_H_
