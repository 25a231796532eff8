#include "platform/advice.h"

namespace brellnx {

// PowerShell in the file's folder, and cmd's ren.

std::string_view commandPlace() { return windowsCommandPlace(); }

std::string crLfLineEndsCommand(std::string_view file) { return windowsCrLfLineEndsCommand(file); }

std::string conversionCommand(TextEncoding from, bool byteOrderMark, std::string_view file) {
  return windowsConversionCommand(from, byteOrderMark, file);
}

std::string utf8LinesCommand(std::string_view file) { return windowsUtf8LinesCommand(file); }

std::string renameAdvice(std::string_view from, std::string_view to) {
  return windowsRenameAdvice(from, to);
}

bool windowsPathsAreNames() { return false; }

}  // namespace brellnx
