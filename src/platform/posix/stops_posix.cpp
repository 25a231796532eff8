#include "platform/posix/stops_posix.h"

#include <errno.h>
#include <signal.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

#include "common/error.h"
#include "common/messages.h"
#include "platform/stop_state.h"

// Present only when the program is linked with --coverage: writes the counters that exit
// would, before a process that a signal ends loses them.
extern "C" void __gcov_dump(void) __attribute__((weak));

namespace brellnx {
namespace {

void writeCoverageCounters() {
  if (__gcov_dump != nullptr) __gcov_dump();
}

// What the stop handlers record, each with the other stops and the tick held back, and what
// the run reads and changes with them held back too.
StopState stops;
// Ticks since the first stop, counted by the tick's handler towards the escape.
volatile sig_atomic_t ticks = 0;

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
// Set by SIGXCPU, and taken by the read or write that gives up for it.
volatile sig_atomic_t overProcessorTime = 0;

constexpr char kGiveBack[] = "\x1b[0m\x1b[?25h";  // colours reset, cursor shown
constexpr int kTickMicroseconds = 20000;
constexpr int kEscapeTicks = kEscapeMilliseconds * 1000 / kTickMicroseconds;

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
void writeFromHandler(int fd, const char* bytes, std::size_t size, HandlerWrite write) {
  while (size > 0) {
    const ssize_t took = write(fd, bytes, size);
    if (took < 0 && errno == EINTR) continue;
    if (took <= 0) return;
    bytes += took;
    size -= static_cast<std::size_t>(took);
  }
}

}  // namespace

void giveTerminalBack(HandlerWrite write) {
  if (keyWaiting) tcsetattr(STDIN_FILENO, TCSANOW, &keySaved);
  const int fd = controlTerminal;
  if (fd >= 0 && resumeSlots[resumeSlot].size > 0) {
    writeFromHandler(fd, kGiveBack, sizeof kGiveBack - 1, write);
  }
}

namespace {

void setTerminalUpAgain() {
  if (keyWaiting) tcsetattr(STDIN_FILENO, TCSANOW, &keyRaw);
  const int fd = controlTerminal;
  const ResumeBytes& resume = resumeSlots[resumeSlot];
  if (fd >= 0) writeFromHandler(fd, resume.bytes, resume.size, ::write);
}

void unblock(int signal);

// The signals whose handlers change the stops' state, held back while one runs or while the
// run changes it.
sigset_t stopSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int held : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM}) sigaddset(&set, held);
  return set;
}

// Holds the stops and the tick back while it lives.
class HoldStops {
 public:
  HoldStops() {
    const sigset_t set = stopSignals();
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~HoldStops() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  HoldStops(const HoldStops&) = delete;
  HoldStops& operator=(const HoldStops&) = delete;

 private:
  sigset_t previous_;
};

// Every later wait is interrupted by a tick until the run acknowledges the stop or ends, so
// that a call that began to wait just after the stop arrived, or a file's last block that
// cannot be written while the run unwinds, gives up too. The ticks also count the escape's
// time. (setitimer is a plain system call.)
void tick(bool on) {
  const timeval every = {0, on ? kTickMicroseconds : 0};
  const itimerval timer = {every, every};
  setitimer(ITIMER_REAL, &timer, nullptr);
}

// Ends the process by the signal of `stop`, from a handler or from the run.
[[noreturn]] void die(Stop stop) {
  tick(false);
  const int number = signalFor(stop);
  writeCoverageCounters();
  signal(number, SIG_DFL);
  unblock(number);
  raise(number);
  _exit(128 + number);  // not reached: the default action of the signal ends the process
}

// The run is stuck in a call that nothing cancels: the terminal is given back, and the
// process ends at once by the stop that counts.
[[noreturn]] void escape() {
  giveTerminalBack();
  die(stops.strongest());
}

void act(StopAction action) {
  if (action == StopAction::kEscape) escape();
}

extern "C" void onTick(int) {
  const int saved = errno;
  if (ticks < kEscapeTicks) {
    ticks = ticks + 1;
    if (ticks == kEscapeTicks) act(actionAtEscapeTime(stops.phase()));
  }
  errno = saved;
}

void startTicking() {
  struct sigaction action {};
  action.sa_handler = onTick;  // without SA_RESTART, so that the wait it ends gives up
  action.sa_mask = stopSignals();
  sigaction(SIGALRM, &action, nullptr);
  tick(true);
}

extern "C" void noteStop(int signal) {
  const int saved = errno;
  act(stops.arrive(stopFor(signal)));
  // Every stop ticks, the ones after an acknowledged break too: a wait that began just
  // before it arrived gives up all the same.
  startTicking();
  errno = saved;
}

void setAction(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = stopSignals();
  sigaction(signal, &action, nullptr);
}

void unblock(int signal) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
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
  if (inTheForeground(controlTerminal)) setTerminalUpAgain();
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
  action.sa_mask = stopSignals();
  if (sigaction(signal, &action, &previous) == 0 && previous.sa_handler == SIG_IGN) {
    sigaction(signal, &previous, nullptr);
  }
}

// The run handles the stops that came so far, and gives up for `stop`.
[[noreturn]] void throwFor(Stop stop) {
  {
    const HoldStops held;
    stops.markHandled();
  }
  throw StopRequested{stop};
}

extern "C" void noteProcessorTime(int) { overProcessorTime = 1; }

}  // namespace

void installStopHandlers() {
  constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGQUIT, SIGXCPU};
  sigset_t held, before;
  sigemptyset(&held);
  for (const int signal : kHandled) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  // Without SA_RESTART, so that a call that waits when a stop comes gives up.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) handleUnlessIgnored(signal, noteStop, 0);
  handleUnlessIgnored(SIGTSTP, suspend, SA_RESTART);
  handleUnlessIgnored(SIGQUIT, quit, 0);
  handleUnlessIgnored(SIGXCPU, noteProcessorTime, SA_RESTART);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  // The stops, and the tick after one, must get through whatever mask the process was
  // started with (a service manager's, env --block-signal); one that came while blocked is
  // delivered here. An ignored one stays ignored.
  sigaddset(&held, SIGALRM);
  sigprocmask(SIG_UNBLOCK, &held, nullptr);
  // A reader that went away makes the write fail with EPIPE: an error like any other, with
  // its line on standard error and the terminal given back, instead of a silent death.
  signal(SIGPIPE, SIG_IGN);
  // A write past the file-size limit (ulimit -f, LimitFSIZE=) fails with EFBIG the same way,
  // and its line says what the file holds. The soft limit of processor time (ulimit -t,
  // LimitCPU=soft:hard) sends SIGXCPU, which the next block read or written gives up for
  // (throwIfOverProcessorTime); at the hard limit SIGKILL ends the process, and no handler
  // sees it. The other limits raise no signal: memory (RLIMIT_AS, RLIMIT_DATA) fails an
  // allocation, which is the run's out-of-memory line; descriptors fail an open (EMFILE). No
  // file is mapped, so no SIGBUS comes from a file cut under the run, and the stack is
  // shallow.
  signal(SIGXFSZ, SIG_IGN);
}

Stop pendingStop() { return stops.first(); }

Stop takeStop() {
  // The mask is only needed to take a stop; with none pending there is nothing to take.
  if (!stops.anyArrived()) return Stop::kNone;
  const HoldStops held;
  const Stop stop = stops.first();
  if (stop != Stop::kNone) stops.markHandled();
  return stop;
}

void throwIfUnhandledStop() {
  if (!stops.anyArrived()) return;  // one relaxed load before every block
  if (const Stop stop = stops.unhandled(); stop != Stop::kNone) throwFor(stop);
}

void throwIfInterruptingStop() {
  if (const Stop stop = stops.interrupting(); stop != Stop::kNone) throwFor(stop);
}

void throwHangUp() {
  {
    const HoldStops held;
    stops.arrive(Stop::kHangUp);
    stops.markHandled();
  }
  throw StopRequested{Stop::kHangUp};
}

void acknowledgeStop() {
  const HoldStops held;
  stops.acknowledge();
  // A terminate or a hang-up that came before the run caught the break stays pending, and
  // its tick ends the wait for the key.
  if (stops.interrupting() == Stop::kNone) tick(false);
}

void endByStop(Stop stop) {
  const Stop noted = stops.strongest();
  die(noted != Stop::kNone ? noted : stop);
}

// A descriptor that is not the process's controlling terminal has no foreground group
// (tcgetpgrp fails), and its calls never stop the process.
bool inTheForeground(int fd) {
  if (fd < 0) return true;
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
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

void throwIfOverProcessorTime() {
  if (!overProcessorTime) return;
  overProcessorTime = 0;
  throw RunError(processorTimeUsedUp());
}

}  // namespace brellnx
