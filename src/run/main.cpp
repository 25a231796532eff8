// brellnx: writes the two bulletin screens of a board's sports results from brellnx.cfg and
// brellnx.dat in the current directory. It takes no arguments.

#include "platform/file_system.h"
#include "platform/interrupts.h"
#include "platform/keyboard.h"
#include "platform/standard_error.h"
#include "platform/terminal.h"
#include "platform/text_screen.h"
#include "run/run.h"

int main() {
  using namespace brellnx;
  installInterruptHandlers();
  const auto files = makeFileSystem();
  const auto terminal = openTerminal();
  const auto keyboard = openKeyboard();
  SignalBreakCheck breaks;
  TextScreen screen(*terminal);
  RunServices services{*files, breaks, screen, *keyboard, writeStandardError};
  const RunOutcome outcome = runOnce(services);
  if (outcome == RunOutcome::kBroken) endByStop(pendingStop());
  return exitStatus(outcome);
}
