#include "platform/posix/interrupts_posix.h"

#include <errno.h>
#include <signal.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

// Present only when the program is linked with --coverage: writes the counters that exit
// would, before a process that a signal ends loses them.
extern "C" void __gcov_dump(void) __attribute__((weak));

namespace brellnx {
namespace {

void writeCoverageCounters() {
  if (__gcov_dump != nullptr) __gcov_dump();
}

// What the stop handlers record. Each is written by a handler with the other stop signals
// held back, and read by the run.
volatile sig_atomic_t firstStop = static_cast<int>(Stop::kNone);
volatile sig_atomic_t latestStop = static_cast<int>(Stop::kNone);
// The first terminate or hang-up, whenever it came: it outranks a break, so that a
// supervisor's stop is never lost behind an operator's.
volatile sig_atomic_t firstOther = static_cast<int>(Stop::kNone);
volatile sig_atomic_t stopsArrived = 0;
volatile sig_atomic_t stopsAcknowledged = 0;

// What the terminal and the keyboard noted for the SIGTSTP and SIGQUIT handlers. The run
// fills the slot that is not in use and then switches to it, so that a handler always finds
// one whole.
struct ResumeBytes {
  char bytes[kMaxResumeBytes];
  std::size_t size;  // zero until noted: the slots are static
};
ResumeBytes resumeSlots[2];
volatile sig_atomic_t resumeSlot = 0;
volatile sig_atomic_t controlTerminal = -1;
termios keySaved;
termios keyRaw;
volatile sig_atomic_t keyWaiting = 0;

constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h";  // colours reset, cursor shown
constexpr int kTickMicroseconds = 20000;

Stop stopFor(int signal) {
  switch (signal) {
    case SIGTERM:
      return Stop::kTerminate;
    case SIGHUP:
      return Stop::kHangUp;
    default:
      return Stop::kBreak;
  }
}

int signalFor(Stop stop) {
  switch (stop) {
    case Stop::kTerminate:
      return SIGTERM;
    case Stop::kHangUp:
      return SIGHUP;
    default:
      return SIGINT;
  }
}

// Writes from a handler: all of `bytes` unless the terminal refuses them.
void writeFromHandler(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t took = ::write(fd, bytes, size);
    if (took < 0 && errno == EINTR) continue;
    if (took <= 0) return;
    bytes += took;
    size -= static_cast<std::size_t>(took);
  }
}

void giveTerminalBack() {
  if (keyWaiting) tcsetattr(STDIN_FILENO, TCSANOW, &keySaved);
  const int fd = controlTerminal;
  if (fd >= 0 && resumeSlots[resumeSlot].size > 0) {
    writeFromHandler(fd, kGiveBack, sizeof kGiveBack - 1);
  }
}

void setTerminalUpAgain() {
  if (keyWaiting) tcsetattr(STDIN_FILENO, TCSANOW, &keyRaw);
  const int fd = controlTerminal;
  const ResumeBytes& resume = resumeSlots[resumeSlot];
  if (fd >= 0) writeFromHandler(fd, resume.bytes, resume.size);
}

// Every later wait is interrupted by a tick until the run acknowledges the stop or ends, so
// that a call that began to wait just after the stop arrived, or a file's last block that
// cannot be written while the run unwinds, gives up too. (setitimer is a plain system call.)
void tick(bool on) {
  const timeval every = {0, on ? kTickMicroseconds : 0};
  const itimerval timer = {every, every};
  setitimer(ITIMER_REAL, &timer, nullptr);
}

extern "C" void ignoreTick(int) {}

void startTicking() {
  struct sigaction action {};
  action.sa_handler = ignoreTick;  // without SA_RESTART, so that the wait it ends gives up
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  tick(true);
}

// With the other stops held back, by a handler or by the run.
void record(Stop stop) {
  if (firstStop == static_cast<int>(Stop::kNone)) firstStop = static_cast<int>(stop);
  if (stop != Stop::kBreak && firstOther == static_cast<int>(Stop::kNone)) {
    firstOther = static_cast<int>(stop);
  }
  latestStop = static_cast<int>(stop);
  stopsArrived = stopsArrived + 1;
}

extern "C" void noteStop(int signal) {
  const int saved = errno;
  record(stopFor(signal));
  // Every stop ticks, the ones after an acknowledged break too: a wait that began just
  // before it arrived gives up all the same.
  startTicking();
  errno = saved;
}

void setAction(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (const int held : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, held);
  sigaction(signal, &action, nullptr);
}

void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Whether the run has the terminal: sent on with bg, it leaves the shell's terminal alone,
// and a later fg sends SIGCONT again.
bool inTheForeground() {
  const int fd = controlTerminal;
  return fd < 0 || tcgetpgrp(fd) == getpgrp();
}

// Ctrl-Z: the terminal as the run found it while the process is stopped, and as the run has
// it again when it goes on. The call that waited goes on waiting.
extern "C" void suspend(int) {
  const int saved = errno;
  giveTerminalBack();
  setAction(SIGTSTP, SIG_DFL, 0);
  unblock(SIGTSTP);
  raise(SIGTSTP);  // stops here until SIGCONT
  setAction(SIGTSTP, suspend, SA_RESTART);
  if (inTheForeground()) setTerminalUpAgain();
  errno = saved;
}

// Ctrl-\: the terminal given back, then the core dump that SIGQUIT asks for.
extern "C" void quit(int) {
  giveTerminalBack();
  writeCoverageCounters();
  setAction(SIGQUIT, SIG_DFL, 0);
  unblock(SIGQUIT);
  raise(SIGQUIT);
}

// Installs `handler`, and puts back a signal that was ignored at start. The caller holds the
// signal blocked meanwhile: one that arrives is pending, and putting SIG_IGN back throws it
// away, so an ignored signal is never handled. One call for a signal that was not ignored.
void handleUnlessIgnored(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  struct sigaction previous;
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (const int held : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&action.sa_mask, held);
  if (sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
    sigaction(signal, &previous, nullptr);
  }
}

}  // namespace

void installInterruptHandlers() {
  constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGQUIT};
  sigset_t held, before;
  sigemptyset(&held);
  for (const int signal : kHandled) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  // Without SA_RESTART, so that a call that waits when a stop comes gives up.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) handleUnlessIgnored(signal, noteStop, 0);
  handleUnlessIgnored(SIGTSTP, suspend, SA_RESTART);
  handleUnlessIgnored(SIGQUIT, quit, 0);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // The stops, and the tick after one, must get through whatever mask the process was
  // started with (a service manager's, env --block-signal); one that came while blocked is
  // delivered here. An ignored one stays ignored.
  sigaddset(&held, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
  // A reader that went away makes the write fail with EPIPE: an error like any other, with
  // its line on standard error and the terminal given back, instead of a silent death.
  signal(SIGPIPE, SIG_IGN);
}

Stop pendingStop() { return static_cast<Stop>(firstStop); }

Stop unacknowledgedStop() {
  if (stopsArrived == stopsAcknowledged) return Stop::kNone;
  // Until the run has acknowledged one, the first stop is the one it ends by.
  if (stopsAcknowledged == 0) return static_cast<Stop>(firstStop);
  return static_cast<Stop>(firstOther != static_cast<int>(Stop::kNone) ? firstOther : latestStop);
}

void noteHangUp() {
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  sigprocmask(SIG_BLOCK, &stops, &previous);
  record(Stop::kHangUp);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void acknowledgeStop() {
  sigset_t stops, previous;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  sigprocmask(SIG_BLOCK, &stops, &previous);
  if (firstStop == static_cast<int>(Stop::kBreak) && firstOther != static_cast<int>(Stop::kNone)) {
    // A terminate or a hang-up came before the run caught the break, even between two
    // breaks: it stays pending, ends the wait for the key, and is what the process ends by.
    stopsAcknowledged = stopsArrived - 1;
  } else {
    stopsAcknowledged = stopsArrived;
    tick(false);
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void endByStop(Stop stop) {
  // A stop that ended the wait after a break is the reason the process ends.
  if (stopsAcknowledged > 0 && stopsArrived > stopsAcknowledged) {
    stop = static_cast<Stop>(firstOther != static_cast<int>(Stop::kNone) ? firstOther : latestStop);
  }
  tick(false);
  const int number = signalFor(stop);
  writeCoverageCounters();
  signal(number, SIG_DFL);
  unblock(number);
  raise(number);
  _exit(128 + number);  // not reached: the default action of the signal ends the process
}

void noteControlTerminal(int fd) { controlTerminal = fd; }

void noteResumeBytes(std::string_view bytes) {
  const int next = 1 - resumeSlot;
  ResumeBytes& slot = resumeSlots[next];
  slot.size = std::min(bytes.size(), kMaxResumeBytes);
  std::copy_n(bytes.begin(), slot.size, slot.bytes);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  resumeSlot = next;
}

void noteKeyWait(const termios& saved, const termios& raw) {
  keySaved = saved;
  keyRaw = raw;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  keyWaiting = 1;
}

void noteKeyWaitOver() { keyWaiting = 0; }

HoldSuspend::HoldSuspend() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGQUIT);
  sigprocmask(SIG_BLOCK, &set, &previous_);
}

HoldSuspend::~HoldSuspend() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace brellnx
