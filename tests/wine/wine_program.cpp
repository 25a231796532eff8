#include "wine/wine_program.h"

#include <map>
#include <sstream>
#include <stdexcept>

#include "support/tmux_pane.h"

namespace brellnx::test {

ProgramResult runWindowsProgram(const ScopedTempDir& dir, ProgramOptions options) {
  options.arguments.insert(options.arguments.begin(), {BRELLNX_WINE_PREFIX, BRELLNX_PROGRAM});
  return runProgram(dir.path(), options);
}

const std::string& windowsReason(const std::string& key) {
  static const std::map<std::string, std::string> reasons = [] {
    ScopedTempDir dir;
    ProgramOptions options;
    options.arguments = {BRELLNX_WINE_PREFIX, BRELLNX_WINE_HELPER, "reasons"};
    const ProgramResult result = runProgram(dir.path(), options);
    if (result.exitStatus != 0) throw std::runtime_error("wine_helper reasons: " + result.err);
    std::map<std::string, std::string> found;
    std::istringstream lines(result.out);
    for (std::string name, reason; lines >> name && std::getline(lines >> std::ws, reason);) {
      if (reason.ends_with('\r')) reason.pop_back();  // the helper's text-mode line end
      found[name] = reason;
    }
    return found;
  }();
  return reasons.at(key);
}

std::string wineCommand(const std::vector<std::string>& words) {
  std::string command = shellQuote(BRELLNX_BINARY) + " " + shellQuote(BRELLNX_WINE_PREFIX);
  for (const std::string& word : words) command += " " + shellQuote(word);
  return command;
}

}  // namespace brellnx::test
