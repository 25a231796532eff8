#include "platform/win32/stops_win32.h"

#include <windows.h>

#include <atomic>

#include "platform/stop_state.h"

namespace brellnx {
namespace {

// The console's control handler runs on a thread of its own, one for each event. Each change
// of the state is made under `changing`, by a handler or by the run.
StopState stops;
SRWLOCK changing = SRWLOCK_INIT;
HANDLE runThread = nullptr;  // the thread the run waits in
HANDLE endWait = nullptr;
// Held while the handler cancels, and while the run's thread marks a console call: the handler
// never cancels inside one.
SRWLOCK cancelling = SRWLOCK_INIT;
bool inConsoleCall = false;
// What the escape gives back.
HANDLE console = INVALID_HANDLE_VALUE;
CONSOLE_CURSOR_INFO startCursor = {25, TRUE};
WORD startAttribute = 7;

class Changing {
 public:
  Changing() { AcquireSRWLockExclusive(&changing); }
  ~Changing() { ReleaseSRWLockExclusive(&changing); }
  Changing(const Changing&) = delete;
  Changing& operator=(const Changing&) = delete;
};

StopPhase phase() {
  const Changing held;
  return stops.phase();
}

// The run is stuck in a call that nothing cancels (a write into a full pipe, under Wine): the
// console is given back, and the process ends at once, as Windows ends a program on Ctrl-C.
[[noreturn]] void escape() {
  if (console != INVALID_HANDLE_VALUE) {
    SetConsoleCursorInfo(console, &startCursor);
    SetConsoleTextAttribute(console, startAttribute);
  }
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void act(StopAction action) {
  if (action == StopAction::kEscape) escape();
  if (action == StopAction::kEndWait && endWait != nullptr) SetEvent(endWait);
}

void arrive(Stop stop) {
  StopAction action;
  {
    const Changing held;
    action = stops.arrive(stop);
  }
  act(action);
}

// How long a closing console waits for the run to end itself; Windows ends the process after
// about five seconds anyway.
constexpr DWORD kClosingGrace = 4500;
constexpr DWORD kCancelEvery = 50;

// Cancels the call that the run waits in, and again every kCancelEvery milliseconds for a
// call that it starts before it sees the stop, until the run acknowledges the stop or `limit`
// milliseconds have passed. A run that is not waiting loses nothing by it. A run that has not
// acted on the stop when the escape's time is up is stuck: the escape ends it.
void cancelWaits(DWORD limit) {
  for (DWORD waited = 0; waited < limit; waited += kCancelEvery) {
    const StopPhase now = phase();
    if (now == StopPhase::kAcknowledged) return;
    if (waited >= static_cast<DWORD>(kEscapeMilliseconds)) act(actionAtEscapeTime(now));
    AcquireSRWLockExclusive(&cancelling);
    if (runThread != nullptr && !inConsoleCall) CancelSynchronousIo(runThread);
    ReleaseSRWLockExclusive(&cancelling);
    Sleep(kCancelEvery);
  }
}

DWORD WINAPI watchTheRun(void*) {
  cancelWaits(INFINITE);
  return 0;
}

// The cancelling goes on in a thread of its own, started at the first Ctrl-C, so that the
// handler returns at once: Wine sends the next event only when the last one's handler has
// returned, and a second Ctrl-C must reach the rule while the run is stuck.
void startWatching() {
  static std::atomic<bool> watching{false};
  if (watching.exchange(true)) return;
  const HANDLE thread = CreateThread(nullptr, 0, watchTheRun, nullptr, 0, nullptr);
  if (thread != nullptr) {
    CloseHandle(thread);
  } else {
    cancelWaits(INFINITE);
  }
}

BOOL WINAPI noteStop(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      arrive(Stop::kBreak);
      startWatching();
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The process ends as soon as this returns: the run closes its files meanwhile, at its
      // next check, when its wait is cancelled or, waiting for a key, when the event ends the
      // wait, and ends the process itself as soon as it has given the console back.
      arrive(Stop::kTerminate);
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

// The run handles the stops that came so far, and gives up for `stop`.
[[noreturn]] void throwFor(Stop stop) {
  {
    const Changing held;
    stops.markHandled();
  }
  throw StopRequested{stop};
}

}  // namespace

// A Ctrl-C that was ignored at start (a process started in a group of its own) stays ignored:
// Windows then sends only Ctrl-Break.
void installStopHandlers() {
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &runThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
  endWait = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(noteStop, TRUE);
}

HANDLE endWaitEvent() { return endWait; }

void noteConsoleToRestore(HANDLE to, const CONSOLE_CURSOR_INFO& cursor, WORD attribute) {
  const Changing held;
  console = to;
  startCursor = cursor;
  startAttribute = attribute;
}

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

Stop pendingStop() { return stops.first(); }

Stop takeStop() {
  // The lock is only needed to take a stop; with none pending there is nothing to take.
  if (!stops.anyArrived()) return Stop::kNone;
  const Changing held;
  const Stop stop = stops.first();
  if (stop != Stop::kNone) stops.markHandled();
  return stop;
}

void throwIfUnhandledStop() {
  if (!stops.anyArrived()) return;  // one relaxed load before every block
  if (const Stop stop = stops.unhandled(); stop != Stop::kNone) throwFor(stop);
}

// Until the run acknowledges the stop, the control handler cancels the call that the run's
// thread waits in, so that it fails with ERROR_OPERATION_ABORTED and ends up here.
void throwIfInterruptingStop() {
  if (const Stop stop = stops.interrupting(); stop != Stop::kNone) throwFor(stop);
}

// From here on the run's calls are not cancelled: it shows the break and waits for a key.
void acknowledgeStop() {
  const Changing held;
  stops.acknowledge();
  // A stop that came with the break, or since, ends the wait at once.
  if (stops.interrupting() != Stop::kNone && endWait != nullptr) SetEvent(endWait);
}

// Every stop ends as Windows ends a program on Ctrl-C, so that a batch file or a scheduler sees
// the interrupt in the status.
void endByStop(Stop) { ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace brellnx
