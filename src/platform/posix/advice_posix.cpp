#include "platform/advice.h"

namespace brellnx {

// The shell at hand, with sed, iconv and mv.

std::string_view commandPlace() { return posixCommandPlace(); }

std::string crLfLineEndsCommand(std::string_view file) { return posixCrLfLineEndsCommand(file); }

std::string conversionCommand(TextEncoding from, bool byteOrderMark, std::string_view file) {
  return posixConversionCommand(from, byteOrderMark, file);
}

std::string utf8LinesCommand(std::string_view file) { return posixUtf8LinesCommand(file); }

std::string renameAdvice(std::string_view from, std::string_view to) {
  return posixRenameAdvice(from, to);
}

bool windowsPathsAreNames() { return true; }

}  // namespace brellnx
