#ifndef BRELLNX_TESTS_WINE_WINE_PROGRAM_H_
#define BRELLNX_TESTS_WINE_WINE_PROGRAM_H_

#include <string>
#include <vector>

#include "support/program.h"

namespace brellnx::test {

// Runs brellnx.exe under Wine in `dir`, as runProgram runs the Linux binary: no console,
// standard output and error captured, `arguments` after the program's name.
ProgramResult runWindowsProgram(const ScopedTempDir& dir, ProgramOptions options = {});

// The words Windows (as Wine has them) gives for a failure, by the helper's key:
// "no-such-file", "no-such-directory", "is-a-directory", "access-denied", "disk-full",
// "sharing-violation".
const std::string& windowsReason(const std::string& key);

// The shell command that runs a Windows program under Wine, for a tmux pane.
std::string wineCommand(const std::vector<std::string>& words);

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_WINE_WINE_PROGRAM_H_
