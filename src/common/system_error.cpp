#include "common/system_error.h"

namespace brellnx {

RunError systemError(std::string_view operation, const std::string& path, std::string_view reason,
                     std::optional<SystemFailure> kind, std::string_view purpose,
                     std::string_view note) {
  std::string message = "cannot " + std::string(operation) + " " + quoted(path) +
                        std::string(purpose) + ": " + std::string(reason);
  if (!note.empty()) message.append(" ").append(note);
  return RunError(message, {std::string(operation), path, kind, std::string(reason)});
}

std::string heldNote(std::uint64_t size) {
  if (size == 0) return "(the file is now empty)";
  return "(the file now holds its first " + std::to_string(size) +
         (size == 1 ? " byte" : " bytes") + " and ends mid-screen)";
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
      return std::string("(").append(quoted(directory)).append(" is a file)");
    }
    if (found != OnTheWay::kMissing) break;
    missing = directory;
  }
  return missing.empty() ? ""
                         : std::string("(there is no directory ").append(quoted(missing)) + ")";
}

}  // namespace brellnx
