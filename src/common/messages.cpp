#include "common/messages.h"

#include "common/run_error.h"
#include "common/terminal_text.h"

namespace brellnx {

// --- How a line is reported on standard error ---

namespace {

// The program's name before `text`, as one line on standard error.
std::string reportLine(std::string_view text) { return "brellnx: " + std::string(text) + "\n"; }

}  // namespace

std::string failureLine(std::string_view why) { return reportLine(why); }

std::string warningLine(std::string_view warning) {
  return reportLine("warning: " + std::string(warning));
}

std::string noteLine(std::string_view note) { return reportLine("note: " + std::string(note)); }

std::string inFile(std::string_view file, std::string_view text) {
  return std::string(file) + ": " + std::string(text);
}

// --- Failures of the terminal ---

std::string standardOutputFailure(std::string_view reason) {
  return "cannot write to standard output: " + std::string(reason);
}

std::string cursorOutside(int row, int column, int rows, int columns) {
  return "cannot place the cursor at row " + std::to_string(row) + ", column " +
         std::to_string(column) + ": the screen has " + std::to_string(rows) + " rows of " +
         std::to_string(columns) + " columns";
}

std::string terminalTooSmall(int columns, int rows, int leastColumns, int leastRows,
                             int designedColumns, int designedRows) {
  return "the terminal has " + std::to_string(columns) + " columns and " + std::to_string(rows) +
         " rows; the banner needs at least " + std::to_string(leastColumns) + " columns and " +
         std::to_string(leastRows) + " rows (" + std::to_string(designedColumns) + " by " +
         std::to_string(designedRows) +
         " to be drawn as designed); run it in a larger window, or with no terminal, as cron "
         "and systemd do";
}

// --- The check ---

std::string checkReport(const std::string& monoPath, const std::string& ansiPath) {
  return "A run would write the MONO screen to " + quoted(monoPath) + " and the ANSI screen to " +
         quoted(ansiPath) + ".\n";
}

// --- The lock ---

namespace {

std::string directoryNamed(const std::string& directory) {
  return quoted(directory.empty() ? "." : directory);
}

// " (process 4242)", or nothing where the system does not tell.
std::string holderText(std::optional<long long> holder) {
  return holder ? " (process " + std::to_string(*holder) + ")" : "";
}

}  // namespace

std::string waitingForTheRun(const std::string& directory, std::optional<long long> holder,
                             long long seconds) {
  return reportLine("waiting for the run in progress in " + directoryNamed(directory) +
                    holderText(holder) + " to end, for at most " + std::to_string(seconds) +
                    " seconds");
}

std::string gaveUpWaiting(const std::string& directory, std::optional<long long> holder,
                          long long seconds) {
  return "another run" + holderText(holder) + " has held the directory " +
         directoryNamed(directory) + " for " + std::to_string(seconds) +
         " seconds; this run gave up and wrote nothing";
}

std::string runsWithoutTheLock(std::string_view failure) {
  return std::string(failure) +
         "; this run goes on without the lock, and a run there at the same time can mix its "
         "screens with this one's";
}

// --- The command line and the help ---

namespace {

std::string refused(std::string_view what, std::string_view word, std::string_view why) {
  return failureLine(std::string(what) + " " + quoted(std::string(word)) + "; " + std::string(why) +
                     " (see brellnx --help)");
}

}  // namespace

std::string usage() {
  return R"(Usage: brellnx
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
}

std::string versionLine(std::string_view version) {
  return "brellnx " + std::string(version) + "\n";
}

std::string unknownOption(std::string_view word) {
  return refused("unknown option", word, "the options are --check, --help and --version");
}

std::string unexpectedOperand(std::string_view word) {
  return refused("unexpected argument", word,
                 "brellnx takes no operand: it reads brellnx.cfg and brellnx.dat in the current "
                 "directory");
}

std::string oneOptionAtATime(std::string_view word) {
  return refused("unexpected argument", word, "brellnx takes one option at a time");
}

std::string optionTakesNoOperand(std::string_view option, std::string_view word) {
  return refused("unexpected argument", word, std::string(option) + " takes no operand");
}

}  // namespace brellnx
