#include "platform/advice.h"

namespace brellnx {
namespace {

// The whole file as one text (-z), so that a CR with no LF after it is seen too.
std::string crLfLineEnds(const std::string& name) {
  return "sed -i -z 's/\\r*\\n\\|\\r/\\r\\n/g' " + name;
}

// GNU iconv writes to standard output, so the result goes to a new file that then takes the
// old one's place, after `mend` (a command for the new file's name) where there is one; a failed
// step replaces nothing and removes the new file. //TRANSLIT gives a character that code page
// 437 lacks (a curly apostrophe, the euro sign) a look-alike instead of failing.
std::string conversion(std::string_view characterSet, std::string_view file,
                       std::string (*mend)(const std::string&) = nullptr) {
  const std::string name(file);
  const std::string converted = name + ".437";
  return "iconv -f " + std::string(characterSet) + " -t CP437//TRANSLIT " + name + " > " +
         converted + " && " + (mend ? mend(converted) + " && " : "") + "mv " + converted + " " +
         name + " || rm -f " + converted;
}

// Each line on its own, since iconv stops at the first byte that is not UTF-8: a line that
// iconv takes is converted, and any other is kept as it stands. The last line keeps its lack of
// a line end; a failed step replaces nothing and removes the new file. sh, iconv and mv only.
std::string fromUtf8ByLine(const std::string& name) {
  const std::string converted = name + ".437";
  return "while e='\\n'; IFS= read -r l || { e=; [ -n \"$l\" ]; }; do c=$(printf %s \"$l\" | "
         "iconv -f UTF-8 -t CP437//TRANSLIT 2>/dev/null) && l=$c; printf \"%s$e\" \"$l\"; done < " +
         name + " > " + converted + " && mv " + converted + " " + name + " || rm -f " + converted;
}

}  // namespace

std::string mendingAdvice(Mending mending, std::string_view file) {
  const std::string name(file);
  std::string command;
  switch (mending) {
    case Mending::kCrLfLineEnds:
      command = crLfLineEnds(name);
      break;
    case Mending::kFromUtf8:
      command = conversion("UTF-8", file);
      break;
    case Mending::kFromUtf8AndMark:
      // iconv keeps a byte-order mark as the character it is, which code page 437 lacks.
      command = "sed -i '1s/^\\xEF\\xBB\\xBF//' " + name + " && " + conversion("UTF-8", file);
      break;
    case Mending::kFromWindows1252:
      command = conversion("CP1252", file);
      break;
    // iconv's UTF-16 takes the order from the mark and drops it; either order may have any
    // line ends, which are made CR LF before the file takes the old one's place.
    case Mending::kFromUtf8ByLine:
      command = fromUtf8ByLine(name);
      break;
    case Mending::kFromUtf16:
      command = conversion("UTF-16", file, crLfLineEnds);
      break;
    case Mending::kFromUtf16Le:
      command = conversion("UTF-16LE", file, crLfLineEnds);
      break;
    case Mending::kFromUtf16Be:
      command = conversion("UTF-16BE", file, crLfLineEnds);
      break;
  }
  return "with this command: " + command;
}

bool windowsPathsAreNames() { return true; }

}  // namespace brellnx
