#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/code_page_437.h"
#include "platform/character_set.h"

namespace brellnx {
namespace {

// The locale's name for the character type, from the first of POSIX's variables that is set.
std::string_view localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// Whether a locale's name gives UTF-8 as its character set: de_DE.UTF-8, C.utf8, sr_RS.UTF-8@latin.
bool namesUtf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (const char c : codeset) {
    if (c >= 'A' && c <= 'Z') {
      folded += static_cast<char>(c - 'A' + 'a');
    } else if (c != '-') {
      folded += c;
    }
  }
  return folded == "utf8";
}

// A locale that the C library cannot load counts by its name: one never generated here, or,
// for a static brellnx, one that the system keeps for another C library, or where it keeps none.
// The program's own locale stays "C", so that nothing else it does depends on the user's.
bool localeIsUtf8() {
  if (setlocale(LC_CTYPE, "") == nullptr) return namesUtf8(localeName());
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  setlocale(LC_CTYPE, "C");
  return utf8;
}

// Code page 437 in UTF-8, its lower half as ASCII, control bytes included, as a terminal takes
// them. Converted here rather than through the C library's converters, which a system may lack.
std::string inUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
    } else {
      appendUtf8(out, codePage437Glyph(byte));
    }
  }
  return out;
}

}  // namespace

std::string forTheUsersTerminal(std::string_view text) {
  return localeIsUtf8() ? inUtf8(text) : std::string(text);
}

TerminalCharacters usersTerminalCharacters() {
  if (!localeIsUtf8()) return {};
  return {true, true, inUtf8};
}

bool standardOutputShowsColours() {
  const char* term = std::getenv("TERM");
  const char* noColour = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) && term != nullptr && std::strcmp(term, "dumb") != 0 &&
         (noColour == nullptr || *noColour == '\0');
}

}  // namespace brellnx
