#include "input/mending.h"

#include "platform/advice.h"

namespace brellnx {

Mending fromUtf16(Utf16 order) {
  return order == Utf16::kWithMark       ? Mending::kFromUtf16
         : order == Utf16::kLittleEndian ? Mending::kFromUtf16Le
                                         : Mending::kFromUtf16Be;
}

std::string mendingAdvice(Mending mending, std::string_view file) {
  std::string command;
  switch (mending) {
    case Mending::kCrLfLineEnds:
      command = crLfLineEndsCommand(file);
      break;
    case Mending::kFromUtf8:
      command = conversionCommand(TextEncoding::kUtf8, false, file);
      break;
    case Mending::kFromUtf8AndMark:
      command = conversionCommand(TextEncoding::kUtf8, true, file);
      break;
    case Mending::kFromWindows1252:
      command = conversionCommand(TextEncoding::kWindows1252, false, file);
      break;
    case Mending::kFromUtf8ByLine:
      command = utf8LinesCommand(file);
      break;
    case Mending::kFromUtf16:
      command = conversionCommand(TextEncoding::kUtf16, true, file);
      break;
    case Mending::kFromUtf16Le:
      command = conversionCommand(TextEncoding::kUtf16Le, false, file);
      break;
    case Mending::kFromUtf16Be:
      command = conversionCommand(TextEncoding::kUtf16Be, false, file);
      break;
  }
  return withThisCommand(commandPlace(), command);
}

}  // namespace brellnx
