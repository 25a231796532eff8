#include "run/command_line.h"

#include <algorithm>
#include <iterator>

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
             the MONO screen and name the files a run would write; write nothing.
             It opens each screen as a run would, changing nothing, and fails
             exactly where a run here would, apart from what no check can know in
             advance, which passes: a FIFO whose reader may come later (noted), a
             disk that fills or a quota reached during the run, and a name that
             the file system refuses only when the file is created
  --help     show this help and exit; -h, -? and /? do the same
  --version  show the version and exit

Exit status:
  0  both screens were written (with --check: a run would write them)
  1  the run failed (would fail); one line on standard error says what failed and why
  2  the command line was not understood
  A break (Ctrl-C) ends the run by SIGINT; SIGTERM and SIGHUP end it quietly by the
  same signal.

The manual page tells more: man brellnx
)";

constexpr std::string_view kOptions[] = {"--check", "--help", "--version"};

// The other words for --help, the same on every platform: -h as Unix tools take it, and -? and
// /? as Windows programs do. brellnx takes no operand, so /? answered on POSIX too (where it
// could be a path) takes nothing away, and a sysop's habit gets the help wherever it is typed.
constexpr std::string_view kHelpWords[] = {"-h", "-?", "/?"};

bool helpWord(std::string_view word) {
  return std::find(std::begin(kHelpWords), std::end(kHelpWords), word) != std::end(kHelpWords);
}

// `word` as the option it names: a word for --help is --help.
std::string_view canonical(std::string_view word) { return helpWord(word) ? "--help" : word; }

bool knownOption(std::string_view word) {
  return std::find(std::begin(kOptions), std::end(kOptions), canonical(word)) != std::end(kOptions);
}

// A word that starts with a hyphen, as an option does; "-" alone is an operand, as for most
// tools.
bool optionLike(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

CommandLine refused(std::string_view what, std::string_view word, std::string_view why) {
  return {Request::kUsageError, "brellnx: " + std::string(what) + " " + quoted(std::string(word)) +
                                    "; " + std::string(why) + " (see brellnx --help)\n"};
}

// What is wrong with `word`, which follows `option` (empty when it comes first).
CommandLine refusedWord(std::string_view option, std::string_view word) {
  if (optionLike(word) && !knownOption(word)) {
    return refused("unknown option", word, "the options are --check, --help and --version");
  }
  if (option.empty()) {
    return refused("unexpected argument", word,
                   "brellnx takes no operand: it reads brellnx.cfg and brellnx.dat in the "
                   "current directory");
  }
  if (knownOption(word))
    return refused("unexpected argument", word, "brellnx takes one option at a time");
  return refused("unexpected argument", word, std::string(option) + " takes no operand");
}

}  // namespace

CommandLine readCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return {};
  const std::string_view first = arguments[0];
  if (!knownOption(first)) return refusedWord({}, first);
  if (arguments.size() > 1) return refusedWord(first, arguments[1]);
  if (first == "--check") return {Request::kCheck, {}};
  if (canonical(first) == "--help") return {Request::kHelp, kUsage.data()};
  return {Request::kVersion, "brellnx " + std::string(kVersion) + "\n"};
}

}  // namespace brellnx
