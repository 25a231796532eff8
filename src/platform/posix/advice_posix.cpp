#include "platform/advice.h"

namespace brellnx {

std::string_view commandPlace() { return ""; }

std::string crLfLineEndsCommand(std::string_view file) {
  // The whole file as one text (-z), so that a CR with no LF after it is seen too.
  return "sed -i -z 's/\\r*\\n\\|\\r/\\r\\n/g' " + std::string(file);
}

namespace {

std::string_view characterSetOf(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return "UTF-8";
    case TextEncoding::kWindows1252:
      return "CP1252";
    case TextEncoding::kUtf16:  // iconv takes the order from the mark, and drops it
      return "UTF-16";
    case TextEncoding::kUtf16Le:
      return "UTF-16LE";
    case TextEncoding::kUtf16Be:
      return "UTF-16BE";
  }
  return "UTF-8";
}

bool isUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf16 || encoding == TextEncoding::kUtf16Le ||
         encoding == TextEncoding::kUtf16Be;
}

// Makes a new file from `name` with `make`, which writes to standard output, gives the new file
// CR LF line ends where asked, and puts it in the old one's place; a failed step replaces
// nothing and removes the new file.
std::string replacing(const std::string& name, const std::string& make, bool crLfLineEnds) {
  const std::string converted = name + ".437";
  return make + " > " + converted + " && " +
         (crLfLineEnds ? crLfLineEndsCommand(converted) + " && " : "") + "mv " + converted + " " +
         name + " || rm -f " + converted;
}

}  // namespace

// GNU iconv writes to standard output, so the result goes to a new file that then takes the
// old one's place. //TRANSLIT gives a character that code page 437 lacks (a curly apostrophe,
// the euro sign) a look-alike instead of failing. UTF-16 may have any line ends, which are made
// CR LF in the new file before it takes the old one's place.
std::string conversionCommand(TextEncoding from, bool byteOrderMark, std::string_view file) {
  const std::string name(file);
  std::string command = replacing(
      name, "iconv -f " + std::string(characterSetOf(from)) + " -t CP437//TRANSLIT " + name,
      isUtf16(from));
  // iconv keeps a UTF-8 byte-order mark as the character it is, which code page 437 lacks.
  if (byteOrderMark && from == TextEncoding::kUtf8) {
    command = "sed -i '1s/^\\xEF\\xBB\\xBF//' " + name + " && " + command;
  }
  return command;
}

// Each line on its own, since iconv stops at the first byte that is not UTF-8: a line that
// iconv takes is converted, and any other is kept as it stands. The last line keeps its lack of
// a line end. sh, iconv and mv only.
std::string utf8LinesCommand(std::string_view file) {
  return replacing(std::string(file),
                   "while e='\\n'; IFS= read -r l || { e=; [ -n \"$l\" ]; }; do c=$(printf %s "
                   "\"$l\" | iconv -f UTF-8 -t CP437//TRANSLIT 2>/dev/null) && l=$c; printf "
                   "\"%s$e\" \"$l\"; done < " +
                       std::string(file),
                   false);
}

std::string renameAdvice(std::string_view from, std::string_view to) {
  return "with this command: mv " + std::string(from) + " " + std::string(to);
}

bool windowsPathsAreNames() { return true; }

}  // namespace brellnx
