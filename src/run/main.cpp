// brellnx: writes the two bulletin screens of a board's sports results from brellnx.cfg and
// brellnx.dat in the current directory. It takes no settings from its command line.

#include <string_view>
#include <vector>

#include "platform/character_set.h"
#include "platform/current_directory.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/standard_streams.h"
#include "platform/stops.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "run/check.h"
#include "run/command_line.h"
#include "run/run.h"

int main(int argc, char* argv[]) {
  using namespace brellnx;
  openClosedStandardStreams();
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
      break;
  }

  installStopHandlers();
  const auto files = makeFileSystem();
  const auto directory = makeCurrentDirectory();
  if (command.request == Request::kCheck) {
    SignalStopCheck stops;
    CheckServices services{*files,
                           *directory,
                           stops,
                           writeStandardOutput,
                           writeStandardError,
                           writeStandardError,
                           forTheUsersTerminal};
    const RunOutcome outcome = checkOnce(services);
    if (outcome == RunOutcome::kBroken) endByStop(pendingStop());
    return exitStatus(outcome);
  }
  const auto terminal = openTerminal();
  const auto keyboard = openKeyboard();
  SignalStopCheck stops;
  TextScreen screen(*terminal);
  RunServices services{
      *files, *directory, stops, screen, *keyboard, writeStandardError, writeStandardError};
  const RunOutcome outcome = runOnce(services);
  if (outcome == RunOutcome::kBroken) endByStop(pendingStop());
  return exitStatus(outcome);
}
