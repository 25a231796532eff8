#include "common/error.h"

#include "common/messages.h"

namespace brellnx {

std::string_view operationName(Operation operation) {
  switch (operation) {
    case Operation::kOpen:
      return "open";
    case Operation::kCreate:
      return "create";
    case Operation::kRead:
      return "read";
    case Operation::kWrite:
      return "write";
    case Operation::kCut:
      return "cut";
    case Operation::kClose:
      return "close";
    case Operation::kLock:
      return "lock";
    case Operation::kRemove:
      return "remove";
    case Operation::kRename:
      return "rename";
    case Operation::kReplace:
      return "replace";
  }
  return {};  // not reached: every operation has its word above
}

RunError systemError(Operation operation, const std::string& path, std::string_view reason,
                     std::optional<SystemFailure> kind, std::string_view purpose,
                     std::string_view note) {
  return RunError(fileFailure(operationName(operation), path, purpose, reason, note),
                  {operation, path, kind, std::string(reason)});
}

// From the file's own directory up, each directory on the way until one is there: the last
// that is missing is the first on the way.
std::string inTheWay(const std::string& path, std::string_view separators,
                     const std::function<OnTheWay(const std::string& directory)>& look) {
  std::string missing;
  for (std::string directory = path;;) {
    const std::size_t separator = directory.find_last_of(separators);
    // No directory is named before the file's name, or only the root: both are there.
    if (separator == std::string::npos || separator == 0) break;
    directory.resize(separator);
    while (directory.size() > 1 && separators.find(directory.back()) != std::string::npos) {
      directory.pop_back();  // "a//x"
    }
    const OnTheWay found = look(directory);
    if (found == OnTheWay::kNoDirectory) {
      return isAFileNote(directory);
    }
    if (found != OnTheWay::kMissing) break;
    missing = directory;
  }
  return missing.empty() ? "" : noDirectoryNote(missing);
}

}  // namespace brellnx
