#include "platform/system_error.h"

namespace brellnx {

RunError systemError(std::string_view operation, const std::string& path, std::string_view reason,
                     std::string_view purpose) {
  return RunError("cannot " + std::string(operation) + " " + quoted(path) + std::string(purpose) +
                  ": " + std::string(reason));
}

}  // namespace brellnx
