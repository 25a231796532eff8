#include "input/mending.h"

#include "common/messages.h"
#include "platform/advice.h"

namespace brellnx {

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

std::string utf16Warning(Utf16 order, std::string_view file) {
  switch (order) {
    case Utf16::kWithMark:
      return utf16WithMarkText(mendingAdvice(Mending::kFromUtf16, file));
    case Utf16::kLittleEndian:
      return utf16LittleEndianText(mendingAdvice(Mending::kFromUtf16Le, file));
    case Utf16::kBigEndian:
    case Utf16::kNone:
      break;
  }
  return utf16BigEndianText(mendingAdvice(Mending::kFromUtf16Be, file));
}

}  // namespace brellnx
