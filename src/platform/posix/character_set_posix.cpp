#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>

#include "platform/character_set.h"

namespace brellnx {
namespace {

bool localeIsUtf8() {
  setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// Owns a conversion descriptor.
class Conversion {
 public:
  Conversion(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Conversion() {
    if (ok()) iconv_close(cd_);
  }
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `text`; a byte that cannot be converted is kept as it is.
  std::string convert(std::string_view text) {
    std::string out;
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char block[1024];
    while (inLeft > 0) {
      char* to = block;
      std::size_t toLeft = sizeof block;
      const std::size_t result = iconv(cd_, &in, &inLeft, &to, &toLeft);
      out.append(block, to - block);
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        out.push_back(*in++);
        --inLeft;
      }
    }
    return out;
  }

 private:
  iconv_t cd_;
};

}  // namespace

std::string forTheUsersTerminal(std::string_view text) {
  if (!localeIsUtf8()) return std::string(text);
  Conversion conversion("UTF-8", "CP437");
  if (!conversion.ok()) return std::string(text);
  return conversion.convert(text);
}

}  // namespace brellnx
