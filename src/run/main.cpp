// brellnx: writes the two bulletin screens of a board's sports results from brellnx.cfg and
// brellnx.dat in the current directory. It takes no settings from its command line.

#include <cstdlib>
#include <string_view>
#include <vector>

#include "common/messages.h"
#include "common/terminal_text.h"
#include "platform/character_set.h"
#include "platform/current_directory.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/run_lock.h"
#include "platform/standard_output_file.h"
#include "platform/standard_streams.h"
#include "platform/stops.h"
#include "platform/terminal.h"
#include "run/check.h"
#include "run/command_line.h"
#include "run/fix.h"
#include "run/one_run_at_a_time.h"
#include "run/run.h"
#include "run/text_screen.h"

int main(int argc, char* argv[]) {
  using namespace brellnx;
  openClosedStandardStreams();
  // What the program shows of the data and of paths is made safe for this terminal. Asked only
  // when something shows them: a clean run shows only its fixed texts and never loads the locale.
  findTerminalCharactersWhenNeeded(usersTerminalCharacters);
  // execve lets a program start with no words at all, not even its name.
  const std::vector<std::string_view> arguments(argc > 0 ? argv + 1 : argv, argv + argc);
  const CommandLine command = readCommandLine(arguments);
  switch (command.request) {
    case Request::kHelp:
    case Request::kVersion:
      writeStandardOutput(command.text);
      return 0;
    case Request::kUsageError:
      writeStandardError(command.text);
      return kUsageErrorStatus;
    case Request::kRun:
    case Request::kCheck:
    case Request::kFix:
      break;
  }

  installStopHandlers();
  const auto files = makeFileSystem();
  const auto directory = makeCurrentDirectory();
  // Nothing is written, by a run or a check, through a standard stream that is an input.
  if (const auto onAnInput = standardStreamOnAnInput(*files)) {
    if (!onAnInput->errorIsAnInput) writeStandardError(failureLine(onAnInput->why));
    return exitStatus(RunOutcome::kFailed);
  }
  if (command.request == Request::kCheck) {
    PlatformStopCheck stops;
    // What a run holds open while it reads and writes is held here too, in the run's order, so
    // that a limit on open files fails a check where it fails the run: the board directory's
    // lock, not taken, and the terminal that a run's banner would be drawn on, asked for its
    // size alone.
    const auto directoryHeld = makeRunLock();
    const auto terminal = openTerminal();
    const ScreenSize terminalSize = terminal->size();
    CheckServices services{.files = *files,
                           .directory = *directory,
                           .stops = stops,
                           .show = writeStandardOutputOrFail,
                           .reportFailure = writeStandardError,
                           .reportWarning = writeStandardError,
                           .showsColours = standardOutputShowsColours(),
                           .terminalSize = terminalSize};
    const RunOutcome outcome = checkOnce(services);
    if (outcome == RunOutcome::kStopped) endByStop(pendingStop());
    return exitStatus(outcome);
  }
  // One run at a time in a board directory, taken before the banner: a run that waits for
  // another leaves the console alone and says so on standard error. The directory's handle
  // stays open for the run's whole length, until main returns or the process ends, so that two
  // runs never mix their screens: the one departure from the rule that one file is open at a
  // time.
  const auto directoryLock = makeRunLock();
  PlatformStopCheck waitStops;
  LockWaitServices lockWait{.lock = *directoryLock,
                            .directory = *directory,
                            .stops = waitStops,
                            .clock = systemWaitClock(),
                            .report = writeStandardError};
  if (const RunOutcome waited = lockBoardDirectory(lockWait); waited != RunOutcome::kComplete) {
    if (waited == RunOutcome::kStopped) endByStop(pendingStop());
    return exitStatus(waited);
  }
  // --fix holds the lock as a run does, so that no run reads a file while it is mended.
  if (command.request == Request::kFix) {
    PlatformStopCheck stops;
    FixServices services{.files = *files,
                         .directory = *directory,
                         .stops = stops,
                         .report = writeStandardOutput,
                         .reportFailure = writeStandardError,
                         .reportWarning = writeStandardError};
    const RunOutcome outcome = fixOnce(services);
    if (outcome == RunOutcome::kStopped) endByStop(pendingStop());
    return exitStatus(outcome);
  }

  const auto terminal = openTerminal();
  const auto keyboard = openKeyboard();
  PlatformStopCheck stops;
  TextScreen screen(*terminal);
  RunServices services{.files = *files,
                       .directory = *directory,
                       .stops = stops,
                       .screen = screen,
                       .keyboard = *keyboard,
                       .reportFailure = writeStandardError,
                       .reportWarning = writeStandardError};
  const RunOutcome outcome = runOnce(services);
  if (outcome == RunOutcome::kStopped) endByStop(pendingStop());
  return exitStatus(outcome);
}

// Every exception of brellnx is caught and reported by runOnce and checkOnce; one that escapes
// main is a fault of the program, which ends by abort as std::terminate's own rule says. The
// C++ runtime's default handler would print the exception's type first, demangled, and links a
// demangler of about 50 KB into the program for that alone: memory that every run maps.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
