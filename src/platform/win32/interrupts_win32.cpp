#include <windows.h>

#include <atomic>

#include "platform/interrupts.h"

namespace brellnx {
namespace {

// The console's control handler runs on a thread of its own.
std::atomic<Stop> firstStop{Stop::kNone};

void note(Stop stop) {
  Stop none = Stop::kNone;
  firstStop.compare_exchange_strong(none, stop);
}

// How long a closing console waits for the run to end itself; Windows ends the process after
// about five seconds anyway.
constexpr DWORD kClosingGrace = 4500;

BOOL WINAPI noteStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      note(Stop::kBreak);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends as soon as this returns: the run closes its files meanwhile, at its
      // next check, and ends the process itself.
      note(Stop::kTerminate);
      Sleep(kClosingGrace);
      return TRUE;
    case CTRL_LOGOFF_EVENT:
      // Sent for any user's logoff, even to a run started by a service for another.
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

// A Ctrl-C that was ignored at start (a process started in a group of its own) stays ignored:
// Windows then sends only Ctrl-Break.
void installInterruptHandlers() { SetConsoleCtrlHandler(noteStop, TRUE); }

Stop pendingStop() { return firstStop.load(); }

// Nothing to do: a Win32 call that waits is not ended by the control handler, which runs on a
// thread of its own, so no call gives up for a stop and the run sees it at its next check.
void acknowledgeStop() {}

// Every stop ends as Windows ends a program on Ctrl-C, so that a batch file or a scheduler sees
// the interrupt in the status.
void endByStop(Stop) { ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace brellnx
