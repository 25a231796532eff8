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
// which is 850 in most of Western Europe. ReadAllText takes UTF-16's order from a byte-order
// mark and leaves any mark out of the text it reads, so `byteOrderMark` needs nothing more.
// UTF-16 may have any line ends, which are made CR LF before the text is written.
std::string conversionCommand(TextEncoding from, bool /*byteOrderMark*/, std::string_view file) {
  const std::string path = pathHere(file);
  std::string encoding = "[Text.Encoding]::UTF8";
  if (from == TextEncoding::kWindows1252) encoding = "[Text.Encoding]::GetEncoding(1252)";
  if (from == TextEncoding::kUtf16 || from == TextEncoding::kUtf16Le) {
    encoding = "[Text.Encoding]::Unicode";
  }
  if (from == TextEncoding::kUtf16Be) encoding = "[Text.Encoding]::BigEndianUnicode";
  const bool utf16 = from != TextEncoding::kUtf8 && from != TextEncoding::kWindows1252;
  return "$text = [IO.File]::ReadAllText(" + path + ", " + encoding + ")" +
         (utf16 ? " -replace \"`r*`n|`r\", \"`r`n\"" : "") + "; [IO.File]::WriteAllText(" + path +
         ", $text, [Text.Encoding]::GetEncoding(437))";
}

// Each line on its own, split at its LF as ISO-8859-1 (28591) text, which keeps every byte: a
// line that a strict UTF-8 decoding takes is converted to code page 437, and any other kept.
std::string utf8LinesCommand(std::string_view file) {
  const std::string path = pathHere(file);
  return "$bytes = [Text.Encoding]::GetEncoding(28591); $utf8 = New-Object Text.UTF8Encoding "
         "$false, $true; $cp437 = [Text.Encoding]::GetEncoding(437); $lines = foreach ($line in "
         "($bytes.GetString([IO.File]::ReadAllBytes(" +
         path +
         ")) -split \"`n\")) { try { $bytes.GetString($cp437.GetBytes($utf8.GetString("
         "$bytes.GetBytes($line)))) } catch { $line } }; [IO.File]::WriteAllBytes(" +
         path + ", $bytes.GetBytes($lines -join \"`n\"))";
}

// cmd's own command, in the folder where the sysop runs the program.
std::string renameAdvice(std::string_view from, std::string_view to) {
  return "with this command: ren " + std::string(from) + " " + std::string(to);
}

bool windowsPathsAreNames() { return false; }

}  // namespace brellnx
