#include "input/remedies.h"

#include "common/messages.h"

namespace brellnx {
namespace {

bool fromUtf16(Remedy remedy) {
  return remedy == Remedy::kFromUtf16 || remedy == Remedy::kFromUtf16Le ||
         remedy == Remedy::kFromUtf16Be;
}

// --- POSIX: sed, iconv and mv in the shell at hand ---

std::string shCrLfLineEnds(std::string_view file) {
  // The whole file as one text (-z), so that a CR with no LF after it is seen too.
  return "sed -i -z 's/\\r*\\n\\|\\r/\\r\\n/g' " + std::string(file);
}

// Makes a new file from `name` with `make`, which writes to standard output, gives the new file
// CR LF line ends where asked, and puts it in the old one's place; a failed step replaces
// nothing and removes the new file.
std::string replacing(const std::string& name, const std::string& make, bool crLfLineEnds) {
  const std::string converted = name + ".437";
  return make + " > " + converted + " && " +
         (crLfLineEnds ? shCrLfLineEnds(converted) + " && " : "") + "mv " + converted + " " + name +
         " || rm -f " + converted;
}

// iconv's name for the character set that `remedy` converts from.
std::string_view iconvName(Remedy remedy) {
  switch (remedy) {
    case Remedy::kFromWindows1252:
      return "CP1252";
    case Remedy::kFromUtf16:  // iconv takes the order from the mark, and drops it
      return "UTF-16";
    case Remedy::kFromUtf16Le:
      return "UTF-16LE";
    case Remedy::kFromUtf16Be:
      return "UTF-16BE";
    case Remedy::kCrLfLineEnds:
    case Remedy::kFromUtf8:
    case Remedy::kFromUtf8AndMark:
    case Remedy::kFromUtf8ByLine:
      break;
  }
  return "UTF-8";
}

// GNU iconv writes to standard output, so the result goes to a new file that then takes the
// old one's place. //TRANSLIT gives a character that code page 437 lacks (a curly apostrophe,
// the euro sign) a look-alike instead of failing. UTF-16 may have any line ends, which are made
// CR LF in the new file before it takes the old one's place.
std::string shConversion(Remedy remedy, std::string_view file) {
  const std::string name(file);
  std::string command =
      replacing(name, "iconv -f " + std::string(iconvName(remedy)) + " -t CP437//TRANSLIT " + name,
                fromUtf16(remedy));
  // iconv keeps a UTF-8 byte-order mark as the character it is, which code page 437 lacks.
  if (remedy == Remedy::kFromUtf8AndMark) {
    command = "sed -i '1s/^\\xEF\\xBB\\xBF//' " + name + " && " + command;
  }
  return command;
}

// Each line on its own, since iconv stops at the first byte that is not UTF-8: a line that
// iconv takes is converted, and any other is kept as it stands. The last line keeps its lack of
// a line end. sh, iconv and mv only.
std::string shUtf8Lines(std::string_view file) {
  return replacing(std::string(file),
                   "while e='\\n'; IFS= read -r l || { e=; [ -n \"$l\" ]; }; do c=$(printf %s "
                   "\"$l\" | iconv -f UTF-8 -t CP437//TRANSLIT 2>/dev/null) && l=$c; printf "
                   "\"%s$e\" \"$l\"; done < " +
                       std::string(file),
                   false);
}

std::string shCommand(Remedy remedy, std::string_view file) {
  if (remedy == Remedy::kCrLfLineEnds) return shCrLfLineEnds(file);
  if (remedy == Remedy::kFromUtf8ByLine) return shUtf8Lines(file);
  return shConversion(remedy, file);
}

// --- Windows: PowerShell, through .NET's own file calls, so that the commands work alike in
// the Windows PowerShell of Windows 10 and 11 and in PowerShell 7 ---

// A path relative to $PWD, since .NET's own current directory does not follow PowerShell's cd.
std::string pathHere(std::string_view file) { return "\"$PWD\\" + std::string(file) + "\""; }

// ISO-8859-1 (28591) makes each byte one character and back, so that a line end can be
// replaced without touching any other byte, code page 437's letters included.
std::string powerShellCrLfLineEnds(std::string_view file) {
  const std::string path = pathHere(file);
  return "$text = [Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes(" + path +
         ")) -replace \"`r*`n|`r\", \"`r`n\"; [IO.File]::WriteAllText(" + path +
         ", $text, [Text.Encoding]::GetEncoding(28591))";
}

// .NET's encoding for the character set that `remedy` converts from.
std::string_view dotNetEncoding(Remedy remedy) {
  switch (remedy) {
    case Remedy::kFromWindows1252:
      return "[Text.Encoding]::GetEncoding(1252)";
    case Remedy::kFromUtf16:
    case Remedy::kFromUtf16Le:
      return "[Text.Encoding]::Unicode";
    case Remedy::kFromUtf16Be:
      return "[Text.Encoding]::BigEndianUnicode";
    case Remedy::kCrLfLineEnds:
    case Remedy::kFromUtf8:
    case Remedy::kFromUtf8AndMark:
    case Remedy::kFromUtf8ByLine:
      break;
  }
  return "[Text.Encoding]::UTF8";
}

// The commands name code page 437 itself: Set-Content's "Oem" is the system's OEM code page,
// which is 850 in most of Western Europe. ReadAllText takes UTF-16's order from a byte-order
// mark and leaves any mark out of the text it reads, so kFromUtf8AndMark needs nothing more.
// UTF-16 may have any line ends, which are made CR LF before the text is written.
std::string powerShellConversion(Remedy remedy, std::string_view file) {
  const std::string path = pathHere(file);
  return "$text = [IO.File]::ReadAllText(" + path + ", " + std::string(dotNetEncoding(remedy)) +
         ")" + (fromUtf16(remedy) ? " -replace \"`r*`n|`r\", \"`r`n\"" : "") +
         "; [IO.File]::WriteAllText(" + path + ", $text, [Text.Encoding]::GetEncoding(437))";
}

// Each line on its own, split at its LF as ISO-8859-1 (28591) text, which keeps every byte: a
// line that a strict UTF-8 decoding takes is converted to code page 437, and any other kept.
std::string powerShellUtf8Lines(std::string_view file) {
  const std::string path = pathHere(file);
  return "$bytes = [Text.Encoding]::GetEncoding(28591); $utf8 = New-Object Text.UTF8Encoding "
         "$false, $true; $cp437 = [Text.Encoding]::GetEncoding(437); $lines = foreach ($line in "
         "($bytes.GetString([IO.File]::ReadAllBytes(" +
         path +
         ")) -split \"`n\")) { try { $bytes.GetString($cp437.GetBytes($utf8.GetString("
         "$bytes.GetBytes($line)))) } catch { $line } }; [IO.File]::WriteAllBytes(" +
         path + ", $bytes.GetBytes($lines -join \"`n\"))";
}

std::string powerShellCommand(Remedy remedy, std::string_view file) {
  if (remedy == Remedy::kCrLfLineEnds) return powerShellCrLfLineEnds(file);
  if (remedy == Remedy::kFromUtf8ByLine) return powerShellUtf8Lines(file);
  return powerShellConversion(remedy, file);
}

}  // namespace

std::string remedyAdvice(Remedy remedy, std::string_view file, HostSystem system) {
  if (system == HostSystem::kWindows) {
    return withThisCommandInPowerShell(powerShellCommand(remedy, file));
  }
  return withThisCommand(shCommand(remedy, file));
}

// mv, or cmd's own ren, in the folder where the sysop runs the program.
std::string renameAdvice(std::string_view from, std::string_view to, HostSystem system) {
  const std::string names = std::string(from) + " " + std::string(to);
  return withThisCommand((system == HostSystem::kWindows ? "ren " : "mv ") + names);
}

std::string utf16Warning(Utf16 order, std::string_view file) {
  switch (order) {
    case Utf16::kWithMark:
      return utf16WithMarkText(warningAdvice(Remedy::kFromUtf16, file));
    case Utf16::kLittleEndian:
      return utf16LittleEndianText(warningAdvice(Remedy::kFromUtf16Le, file));
    case Utf16::kBigEndian:
    case Utf16::kNone:
      break;
  }
  return utf16BigEndianText(warningAdvice(Remedy::kFromUtf16Be, file));
}

// --- brellnx --fix ---

std::string fixCommand(HostSystem system) { return fixOptionText(system == HostSystem::kWindows); }

std::string fixAdvice(std::string_view file, HostSystem system) {
  return fixMendsIt(fixCommand(system), std::string(file) + ".bak");
}

std::string warningAdvice(Remedy remedy, std::string_view file, HostSystem system) {
  if (remedy == Remedy::kFromWindows1252) return fixAdvice(file, system);
  return withFixAdvice(remedyAdvice(remedy, file, system), fixAdvice(file, system));
}

std::string fixRenamesAdvice(HostSystem system) { return fixRenamesIt(fixCommand(system)); }

}  // namespace brellnx
