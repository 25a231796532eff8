#include "run/command_line.h"

#include "common/run_error.h"

namespace brellnx {
namespace {

// The version comes from the build (the project's version), which the package uses too.
constexpr std::string_view kVersion = BRELLNX_VERSION;

constexpr std::string_view kUsage = R"(Usage: brellnx
       brellnx --check | --help | --version

Writes the sports-results bulletins of a bulletin board. brellnx reads brellnx.cfg
(the board's name, a spare item, the paths of the two screens and the "Scores from"
text) and brellnx.dat (up to twelve games: team, score, team, score, one to a line)
from the current directory, and writes the plain (MONO) screen and the ANSI screen to
the paths that brellnx.cfg names. It never changes brellnx.cfg or brellnx.dat. Both
are text in code page 437 with CR LF line ends.

Options:
  --check    read brellnx.cfg and brellnx.dat as a run does, print every warning, show
             the MONO screen and name the files a run would write; write nothing
  --help     show this help and exit
  --version  show the version and exit

Exit status:
  0  both screens were written (with --check: a run would write them)
  1  the run failed (would fail); one line on standard error says what failed and why
  2  the command line was not understood
  A break (Ctrl-C) ends the run by SIGINT; SIGTERM and SIGHUP end it quietly by the
  same signal.

The manual page tells more: man brellnx
)";

}  // namespace

CommandLine readCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return {};
  if (arguments.size() == 1 && arguments[0] == "--check") return {Request::kCheck, {}};
  if (arguments.size() == 1 && arguments[0] == "--help") return {Request::kHelp, kUsage.data()};
  if (arguments.size() == 1 && arguments[0] == "--version") {
    return {Request::kVersion, "brellnx " + std::string(kVersion) + "\n"};
  }
  // The first word that does not belong: the only one, or the one after a known option.
  const std::string_view first = arguments[0];
  const bool firstKnown = first == "--check" || first == "--help" || first == "--version";
  const std::string_view unexpected = arguments[firstKnown ? 1 : 0];
  return {Request::kUsageError, "brellnx: unexpected argument " + quoted(std::string(unexpected)) +
                                    "; it takes none (see brellnx --help)\n"};
}

}  // namespace brellnx
