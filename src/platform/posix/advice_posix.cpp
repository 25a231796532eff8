#include "platform/advice.h"

namespace brellnx {

std::string_view commandPlace() { return ""; }

std::string crLfLineEndsCommand(std::string_view file) {
  // The whole file as one text (-z), so that a CR with no LF after it is seen too.
  return "sed -i -z 's/\\r*\\n\\|\\r/\\r\\n/g' " + std::string(file);
}

// GNU iconv writes to standard output, so the result goes to a new file that then takes the
// old one's place; nothing is replaced when the conversion fails. //TRANSLIT gives a character
// that code page 437 lacks (a curly apostrophe, the euro sign) a look-alike instead of failing.
std::string conversionCommand(TextEncoding from, bool byteOrderMark, std::string_view file) {
  const std::string name(file);
  const std::string characterSet = from == TextEncoding::kUtf8 ? "UTF-8" : "CP1252";
  std::string command = "iconv -f " + characterSet + " -t CP437//TRANSLIT " + name + " > " + name +
                        ".437 && mv " + name + ".437 " + name;
  // iconv keeps a byte-order mark as the character it is, which code page 437 lacks.
  if (byteOrderMark) command = "sed -i '1s/^\\xEF\\xBB\\xBF//' " + name + " && " + command;
  return command;
}

std::string renameAdvice(std::string_view from, std::string_view to) {
  return "with this command: mv " + std::string(from) + " " + std::string(to);
}

bool windowsPathsAreNames() { return true; }

}  // namespace brellnx
