#ifndef BRELLNX_RUN_COMMAND_LINE_H_
#define BRELLNX_RUN_COMMAND_LINE_H_

#include <span>
#include <string>
#include <string_view>

namespace brellnx {

// The program takes no setting from its command line. It answers --help and --version, tests
// its input files with --check, mends them with --fix, and refuses anything else before it
// touches a file or the terminal.
enum class Request { kRun, kCheck, kHelp, kVersion, kUsageError, kFix };

struct CommandLine {
  Request request = Request::kRun;
  // What to print: the usage or version text for standard output, or the one line for
  // standard error that says what was wrong.
  std::string text;
};

// The exit status of a command line that was not understood, as Unix tools use it.
inline constexpr int kUsageErrorStatus = 2;

// Reads the arguments that follow the program's name.
CommandLine readCommandLine(std::span<const std::string_view> arguments);

}  // namespace brellnx

#endif  // BRELLNX_RUN_COMMAND_LINE_H_
