#include "platform/advice.h"

namespace brellnx {
namespace {

std::string pathHere(std::string_view file) { return "\"$PWD\\" + std::string(file) + "\""; }

}  // namespace

// PowerShell, which every Windows has, through .NET's own file calls, so that the commands work
// alike in the Windows PowerShell of Windows 10 and 11 and in PowerShell 7. A path relative to
// $PWD, since .NET's own current directory does not follow PowerShell's cd.
std::string_view commandPlace() { return " in PowerShell, in the file's folder"; }

// ISO-8859-1 (28591) makes each byte one character and back, so that a line end can be
// replaced without touching any other byte, code page 437's letters included.
std::string crLfLineEndsCommand(std::string_view file) {
  const std::string path = pathHere(file);
  return "$text = [Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes(" + path +
         ")) -replace \"`r*`n|`r\", \"`r`n\"; [IO.File]::WriteAllText(" + path +
         ", $text, [Text.Encoding]::GetEncoding(28591))";
}

// The commands name code page 437 itself: Set-Content's "Oem" is the system's OEM code page,
// which is 850 in most of Western Europe. ReadAllText leaves a UTF-8 byte-order mark out of
// the text it reads, so `byteOrderMark` needs nothing more.
std::string conversionCommand(TextEncoding from, bool /*byteOrderMark*/, std::string_view file) {
  const std::string path = pathHere(file);
  const std::string encoding =
      from == TextEncoding::kUtf8 ? "[Text.Encoding]::UTF8" : "[Text.Encoding]::GetEncoding(1252)";
  return "$text = [IO.File]::ReadAllText(" + path + ", " + encoding +
         "); [IO.File]::WriteAllText(" + path + ", $text, [Text.Encoding]::GetEncoding(437))";
}

// cmd's own command, in the folder where the sysop runs the program.
std::string renameAdvice(std::string_view from, std::string_view to) {
  return "with this command: ren " + std::string(from) + " " + std::string(to);
}

bool windowsPathsAreNames() { return false; }

}  // namespace brellnx
