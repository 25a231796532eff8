#include <signal.h>
#include <unistd.h>

#include "platform/interrupts.h"

namespace brellnx {
namespace {

volatile sig_atomic_t breakFlag = 0;

extern "C" void noteBreak(int) { breakFlag = 1; }

}  // namespace

void installInterruptHandlers() {
  struct sigaction previous;
  if (sigaction(SIGINT, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = noteBreak;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

Stop pendingStop() { return breakFlag != 0 ? Stop::kBreak : Stop::kNone; }

void endByStop(Stop) {
  signal(SIGINT, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGINT);
  _exit(128 + SIGINT);  // not reached: the default action of SIGINT ends the process
}

}  // namespace brellnx
