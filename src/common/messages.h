#ifndef BRELLNX_COMMON_MESSAGES_H_
#define BRELLNX_COMMON_MESSAGES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brellnx {

// Every text the program prints, apart from the console's own texts and the screens' contents,
// so that all of its words can be read in one place and kept alike. Each function takes the
// variable parts and gives the whole text. A path or a piece of the data in a text goes through
// quoted() or excerpt(), which make it safe for the terminal.

// --- How a line is reported on standard error ---

// "brellnx: " and the failure `why`, one line.
std::string failureLine(std::string_view why);
// "brellnx: warning: " and `warning`, one line.
std::string warningLine(std::string_view warning);
// "brellnx: note: " and `note`, one line.
std::string noteLine(std::string_view note);
// A warning, note or failure that belongs to the input file `file`: "brellnx.dat: " and `text`.
std::string inFile(std::string_view file, std::string_view text);

// --- Failures of the terminal ---

// Standard output refused a write, for the system's reason `reason`.
std::string standardOutputFailure(std::string_view reason);
// The console was asked to place its cursor outside its `rows` by `columns`.
std::string cursorOutside(int row, int column, int rows, int columns);
// The terminal is smaller than the banner's `least` (as `designed`: `designedColumns` by
// `designedRows`).
std::string terminalTooSmall(int columns, int rows, int leastColumns, int leastRows,
                             int designedColumns, int designedRows);

// --- The check ---

// The check's last line: where a run would write the screens.
std::string checkReport(const std::string& monoPath, const std::string& ansiPath);

// --- The lock ---

// The directory `directory` ("" for the current one) is held by another run, `holder` its
// process where the system tells; `seconds` is how long a run waits.
std::string waitingForTheRun(const std::string& directory, std::optional<long long> holder,
                             long long seconds);
std::string gaveUpWaiting(const std::string& directory, std::optional<long long> holder,
                          long long seconds);
// What the lock is for, after the failure "cannot lock ...".
inline constexpr std::string_view kLockPurpose = " so that runs there take turns";
// The warning of a lock that could not be taken, `failure` being what failed and why.
std::string runsWithoutTheLock(std::string_view failure);

// --- The command line and the help ---

std::string usage();
std::string versionLine(std::string_view version);
std::string unknownOption(std::string_view word);
std::string unexpectedOperand(std::string_view word);
std::string oneOptionAtATime(std::string_view word);
std::string optionTakesNoOperand(std::string_view option, std::string_view word);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_MESSAGES_H_
