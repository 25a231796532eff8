#ifndef BRELLNX_PLATFORM_POSIX_STOPS_POSIX_H_
#define BRELLNX_PLATFORM_POSIX_STOPS_POSIX_H_

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <string_view>

#include "platform/stops.h"

namespace brellnx {

// Records a hang-up that the run found itself (the terminal's read gave EIO or its end before
// SIGHUP came), as if SIGHUP had arrived, and throws StopRequested for it.
[[noreturn]] void throwHangUp();

// Whether this process may use the terminal on `fd` as its own: it is not one, or this
// process is in its foreground process group. A run sent to the background (`&`, bg) leaves
// the terminal's modes and input alone, and never stops for SIGTTOU or SIGTTIN.
bool inTheForeground(int fd);

// What the handlers of SIGTSTP (Ctrl-Z) and SIGQUIT (Ctrl-\) put right on the terminal before
// the process stops or dumps core, and set up again when it goes on after SIGCONT. Held where
// a handler reaches it with async-signal-safe calls only.

// The descriptor the screen's own sequences go to, or -1 for none.
void noteControlTerminal(int fd);

inline constexpr std::size_t kMaxResumeBytes = 64;

// The sequences that set the terminal up as the run has it (cursor hidden, current colours);
// empty once the terminal is as the run found it. Longer than kMaxResumeBytes is cut.
void noteResumeBytes(std::string_view bytes);

// While a key wait has standard input in `raw` mode: `saved` is given back while the process
// is stopped or dumps core, and `raw` is set again when it goes on.
void noteKeyWait(const termios& saved, const termios& raw);
void noteKeyWaitOver();

// The write call a handler makes (::write), apart so that a test can make it take less.
using HandlerWrite = ssize_t (*)(int fd, const void* bytes, std::size_t size);

// What a handler does before the process stops or ends: standard input's modes back if a key
// wait had it raw, and, while the screen has the terminal set up as the run has it, the
// sequences that show the cursor and reset the colours, all of them however few bytes each
// `write` takes and however often a signal interrupts it; nothing once the run gave the
// terminal back itself. Gives up when the terminal takes nothing.
void giveTerminalBack(HandlerWrite write = ::write);

// Holds SIGTSTP and SIGQUIT back while it lives, so that the terminal's modes and what their
// handlers know of them change together.
class HoldSuspend {
 public:
  HoldSuspend();
  ~HoldSuspend();
  HoldSuspend(const HoldSuspend&) = delete;
  HoldSuspend& operator=(const HoldSuspend&) = delete;

 private:
  sigset_t previous_;
};

// Throws RunError once the soft limit of processor time has sent SIGXCPU, and only once: a
// run spends its time on blocks of its files, so each block that a screen or an input reads
// or writes asks first. A run stuck on an endless input (/dev/zero) ends there, with its line.
void throwIfOverProcessorTime();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_POSIX_STOPS_POSIX_H_
