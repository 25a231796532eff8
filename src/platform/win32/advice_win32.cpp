#include "platform/advice.h"

namespace brellnx {
namespace {

// PowerShell, which every Windows has, through .NET's own file calls, so that the commands work
// alike in the Windows PowerShell of Windows 10 and 11 and in PowerShell 7. They name code page
// 437 itself: Set-Content's "Oem" is the system's OEM code page, which is 850 in most of
// Western Europe. A path relative to $PWD, since .NET's own current directory does not follow
// PowerShell's cd.
std::string conversion(std::string_view from, std::string_view file) {
  const std::string path = "\"$PWD\\" + std::string(file) + "\"";
  return "$text = [IO.File]::ReadAllText(" + path + ", " + std::string(from) +
         "); [IO.File]::WriteAllText(" + path + ", $text, [Text.Encoding]::GetEncoding(437))";
}

// ISO-8859-1 (28591) makes each byte one character and back, so that a line end can be
// replaced without touching any other byte, code page 437's letters included.
std::string crLfLineEnds(std::string_view file) {
  const std::string path = "\"$PWD\\" + std::string(file) + "\"";
  return "$text = [Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes(" + path +
         ")) -replace \"`r*`n|`r\", \"`r`n\"; [IO.File]::WriteAllText(" + path +
         ", $text, [Text.Encoding]::GetEncoding(28591))";
}

// ReadAllText takes the order from a byte-order mark where there is one, and drops it; the
// line ends are made CR LF before the text is written in code page 437.
std::string fromUtf16(std::string_view from, std::string_view file) {
  const std::string path = "\"$PWD\\" + std::string(file) + "\"";
  return "$text = [IO.File]::ReadAllText(" + path + ", " + std::string(from) +
         ") -replace \"`r*`n|`r\", \"`r`n\"; [IO.File]::WriteAllText(" + path +
         ", $text, [Text.Encoding]::GetEncoding(437))";
}

// Each line on its own, split at its LF as ISO-8859-1 (28591) text, which keeps every byte: a
// line that a strict UTF-8 decoding takes is converted to code page 437, and any other kept.
std::string fromUtf8ByLine(std::string_view file) {
  const std::string path = "\"$PWD\\" + std::string(file) + "\"";
  return "$bytes = [Text.Encoding]::GetEncoding(28591); $utf8 = New-Object Text.UTF8Encoding "
         "$false, $true; $cp437 = [Text.Encoding]::GetEncoding(437); $lines = foreach ($line in "
         "($bytes.GetString([IO.File]::ReadAllBytes(" +
         path +
         ")) -split \"`n\")) { try { $bytes.GetString($cp437.GetBytes($utf8.GetString("
         "$bytes.GetBytes($line)))) } catch { $line } }; [IO.File]::WriteAllBytes(" +
         path + ", $bytes.GetBytes($lines -join \"`n\"))";
}

}  // namespace

std::string mendingAdvice(Mending mending, std::string_view file) {
  std::string command;
  switch (mending) {
    case Mending::kCrLfLineEnds:
      command = crLfLineEnds(file);
      break;
    case Mending::kFromUtf8:
    case Mending::kFromUtf8AndMark:  // ReadAllText leaves the mark out of the text it reads
      command = conversion("[Text.Encoding]::UTF8", file);
      break;
    case Mending::kFromWindows1252:
      command = conversion("[Text.Encoding]::GetEncoding(1252)", file);
      break;
    case Mending::kFromUtf8ByLine:
      command = fromUtf8ByLine(file);
      break;
    case Mending::kFromUtf16:
    case Mending::kFromUtf16Le:
      command = fromUtf16("[Text.Encoding]::Unicode", file);
      break;
    case Mending::kFromUtf16Be:
      command = fromUtf16("[Text.Encoding]::BigEndianUnicode", file);
      break;
  }
  return "with this command in PowerShell, in the file's folder: " + command;
}

bool windowsPathsAreNames() { return false; }

}  // namespace brellnx
