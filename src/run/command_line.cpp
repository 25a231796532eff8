#include "run/command_line.h"

#include <algorithm>
#include <iterator>

#include "common/messages.h"

namespace brellnx {
namespace {

// The version comes from the build (the project's version), which the package uses too.
constexpr std::string_view kVersion = BRELLNX_VERSION;

constexpr std::string_view kOptions[] = {"--check", "--fix", "--help", "--version"};

// The other words for --help, the same on every platform: -h as Unix tools take it, and -? and
// /? as Windows programs do. brellnx takes no operand, so /? answered on POSIX too (where it
// could be a path) takes nothing away, and a sysop's habit gets the help wherever it is typed.
constexpr std::string_view kHelpWords[] = {"-h", "-?", "/?"};

bool helpWord(std::string_view word) {
  return std::find(std::begin(kHelpWords), std::end(kHelpWords), word) != std::end(kHelpWords);
}

// /fix is --fix on every platform, as /? is --help: the words a Windows sysop types, which
// the advice on Windows gives.
constexpr std::string_view kFixWord = "/fix";

// `word` as the option it names: a word for --help is --help, /fix is --fix.
std::string_view canonical(std::string_view word) {
  if (word == kFixWord) return "--fix";
  return helpWord(word) ? "--help" : word;
}

bool knownOption(std::string_view word) {
  return std::find(std::begin(kOptions), std::end(kOptions), canonical(word)) != std::end(kOptions);
}

// A word that starts with a hyphen, as an option does; "-" alone is an operand, as for most
// tools.
bool optionLike(std::string_view word) { return word.size() > 1 && word.front() == '-'; }

CommandLine refused(std::string text) { return {Request::kUsageError, std::move(text)}; }

// What is wrong with `word`, which follows `option` (empty when it comes first).
CommandLine refusedWord(std::string_view option, std::string_view word) {
  if (optionLike(word) && !knownOption(word)) return refused(unknownOption(word));
  if (option.empty()) return refused(unexpectedOperand(word));
  if (knownOption(word)) return refused(oneOptionAtATime(word));
  return refused(optionTakesNoOperand(option, word));
}

}  // namespace

CommandLine readCommandLine(std::span<const std::string_view> arguments) {
  if (arguments.empty()) return {};
  const std::string_view first = arguments[0];
  if (!knownOption(first)) return refusedWord({}, first);
  if (arguments.size() > 1) return refusedWord(first, arguments[1]);
  if (first == "--check") return {Request::kCheck, {}};
  if (canonical(first) == "--fix") return {Request::kFix, {}};
  if (canonical(first) == "--help") return {Request::kHelp, usage()};
  return {Request::kVersion, versionLine(kVersion)};
}

}  // namespace brellnx
