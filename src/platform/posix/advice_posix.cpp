#include "platform/advice.h"

namespace brellnx {
namespace {

// GNU iconv writes to standard output, so the result goes to a new file that then takes the
// old one's place; nothing is replaced when the conversion fails. //TRANSLIT gives a character
// that code page 437 lacks (a curly apostrophe, the euro sign) a look-alike instead of failing.
std::string conversion(std::string_view characterSet, std::string_view file) {
  const std::string name(file);
  return "iconv -f " + std::string(characterSet) + " -t CP437//TRANSLIT " + name + " > " + name +
         ".437 && mv " + name + ".437 " + name;
}

}  // namespace

std::string mendingAdvice(Mending mending, std::string_view file) {
  const std::string name(file);
  std::string command;
  switch (mending) {
    case Mending::kCrLfLineEnds:
      // The whole file as one text (-z), so that a CR with no LF after it is seen too.
      command = "sed -i -z 's/\\r*\\n\\|\\r/\\r\\n/g' " + name;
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
  }
  return "with this command: " + command;
}

std::string renameAdvice(std::string_view from, std::string_view to) {
  return "with this command: mv " + std::string(from) + " " + std::string(to);
}

bool windowsPathsAreNames() { return true; }

}  // namespace brellnx
