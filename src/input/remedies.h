#ifndef BRELLNX_INPUT_REMEDIES_H_
#define BRELLNX_INPUT_REMEDIES_H_

#include <string>
#include <string_view>

#include "input/encodings.h"
#include "platform/host_system.h"

namespace brellnx {

// What a warning tells the sysop to do to an input file, and the command that does it with
// the system's own tools: sed, iconv and mv in the shell on POSIX; PowerShell, and cmd's ren,
// on Windows. Both systems' commands are built on every system, so that each is tested
// everywhere; a warning gives the host's.
enum class Remedy {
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

// How the sysop does `remedy` to `file`, a plain name in the current directory that needs no
// quoting, with `system`'s own tools, as the end of a sentence: "with this command: " and one
// whole command, which can be copied as it stands. kCrLfLineEnds's command is safe to repeat;
// a conversion is for a file that has not been converted yet, and one that fails replaces
// nothing and leaves no file behind.
std::string remedyAdvice(Remedy remedy, std::string_view file, HostSystem system = hostSystem());

// How the sysop renames `from` to `to`, plain names in the current directory that need no
// quoting, in the same form.
std::string renameAdvice(std::string_view from, std::string_view to,
                         HostSystem system = hostSystem());

// The warning for `file` in UTF-16 in the order `order` (not kNone), with its conversion.
std::string utf16Warning(Utf16 order, std::string_view file);

// --- brellnx --fix ---

// How --fix is typed on `system`: "brellnx --fix", or "brellnx /fix" on Windows.
std::string fixCommand(HostSystem system = hostSystem());

// The advice that ends a warning which --fix mends: "brellnx --fix mends it (the old file is
// kept as brellnx.dat.bak)".
std::string fixAdvice(std::string_view file, HostSystem system = hostSystem());

// The whole advice of a warning that --fix mends in `file`: the command that does `remedy`,
// then fixAdvice. A file in Windows-1252 gets fixAdvice alone: a command that converts the
// whole file would convert its code page 437 lines too, which only --fix tells apart.
std::string warningAdvice(Remedy remedy, std::string_view file, HostSystem system = hostSystem());

// What ends the hint of an input's name that --fix renames: "brellnx --fix renames it".
std::string fixRenamesAdvice(HostSystem system = hostSystem());

}  // namespace brellnx

#endif  // BRELLNX_INPUT_REMEDIES_H_
