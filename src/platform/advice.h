#ifndef BRELLNX_PLATFORM_ADVICE_H_
#define BRELLNX_PLATFORM_ADVICE_H_

#include <string>
#include <string_view>

#include "common/messages.h"

namespace brellnx {

// What this system's own tools and rules are, for the advice that ends a warning: the advice
// must work when it is followed, in the terms of the system it is given on. Which file needs
// what is decided in input/mending.h; here are only the commands. Each takes `file`, a plain
// name in the current directory that needs no quoting, and gives one whole command that can
// be copied as it stands. The words of both systems' commands are in common/messages.h; each
// platform picks its own.

// Where the commands are typed, after "with this command": "" for the shell at hand, or
// " in PowerShell, in the file's folder".
std::string_view commandPlace();

// Makes every line end of `file` CR LF, from LF alone or CR alone or CRs before LF; safe to
// repeat.
std::string crLfLineEndsCommand(std::string_view file);

// The character sets that a file is converted from are TextEncoding, in common/messages.h.

// Converts `file` from `from` to code page 437 in place, once, leaving out the byte-order mark
// at its start when `byteOrderMark`. A conversion from UTF-16 also gives the file CR LF line
// ends. A conversion that fails replaces nothing and leaves no file behind.
std::string conversionCommand(TextEncoding from, bool byteOrderMark, std::string_view file);

// Converts each line of `file` that is UTF-8 to code page 437 and keeps every other line as it
// stands, for a file that holds both; once, leaving no file behind.
std::string utf8LinesCommand(std::string_view file);

// How the sysop renames `from` to `to`, plain names in the current directory that need no
// quoting, with this system's own command, as the end of a sentence: "with this command: ...".
std::string renameAdvice(std::string_view from, std::string_view to);

// True when a backslash and a drive letter ("C:") are ordinary characters of a file's name
// here, as on POSIX; false where they belong to a path's syntax, as on Windows.
bool windowsPathsAreNames();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_ADVICE_H_
