#include "platform/win32/stops_win32.h"

#include <windows.h>

#include <atomic>

#include "common/stop_check.h"

namespace brellnx {
namespace {

// The console's control handler runs on a thread of its own, one for each event.
std::atomic<Stop> firstStop{Stop::kNone};
std::atomic<bool> acknowledged{false};
std::atomic<Stop> afterAcknowledged{Stop::kNone};
HANDLE runThread = nullptr;  // the thread the run waits in
HANDLE laterStops = nullptr;
// Held while the handler cancels, and while the run's thread marks a console call: the handler
// never cancels inside one.
SRWLOCK cancelling = SRWLOCK_INIT;
bool inConsoleCall = false;

void note(Stop stop) {
  Stop none = Stop::kNone;
  firstStop.compare_exchange_strong(none, stop);
  if (acknowledged.load()) {
    none = Stop::kNone;
    afterAcknowledged.compare_exchange_strong(none, stop);
    if (laterStops != nullptr) SetEvent(laterStops);
  }
}

// How long a closing console waits for the run to end itself; Windows ends the process after
// about five seconds anyway.
constexpr DWORD kClosingGrace = 4500;
constexpr DWORD kCancelEvery = 50;

// Cancels the call that the run waits in, and again every kCancelEvery milliseconds for a
// call that it starts before it sees the stop, until the run acknowledges the stop or `limit`
// milliseconds have passed. A run that is not waiting loses nothing by it.
void cancelWaits(DWORD limit) {
  for (DWORD waited = 0; !acknowledged.load() && waited < limit; waited += kCancelEvery) {
    AcquireSRWLockExclusive(&cancelling);
    if (runThread != nullptr && !inConsoleCall) CancelSynchronousIo(runThread);
    ReleaseSRWLockExclusive(&cancelling);
    Sleep(kCancelEvery);
  }
}

BOOL WINAPI noteStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      note(Stop::kBreak);
      cancelWaits(INFINITE);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends as soon as this returns: the run closes its files meanwhile, at its
      // next check, when its wait is cancelled or, waiting for a key, when the event ends the
      // wait, and ends the process itself as soon as it has given the console back.
      note(Stop::kTerminate);
      cancelWaits(kClosingGrace);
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
void installStopHandlers() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &runThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  laterStops = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(noteStop, TRUE);
}

HANDLE laterStopEvent() { return laterStops; }

Stop laterStop() { return afterAcknowledged.load(); }

ConsoleCall::ConsoleCall() {
  AcquireSRWLockExclusive(&cancelling);
  inConsoleCall = true;
  ReleaseSRWLockExclusive(&cancelling);
}

ConsoleCall::~ConsoleCall() {
  AcquireSRWLockExclusive(&cancelling);
  inConsoleCall = false;
  ReleaseSRWLockExclusive(&cancelling);
}

Stop pendingStop() { return firstStop.load(); }

Stop unacknowledgedStop() { return acknowledged.load() ? Stop::kNone : firstStop.load(); }

void giveUpForAStop() {
  if (const Stop stop = unacknowledgedStop(); stop != Stop::kNone) throw StopRequested{stop};
}

// From here on the run's calls are not cancelled: it shows the break and waits for a key.
void acknowledgeStop() { acknowledged.store(true); }

// Every stop ends as Windows ends a program on Ctrl-C, so that a batch file or a scheduler sees
// the interrupt in the status.
void endByStop(Stop) { ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace brellnx
