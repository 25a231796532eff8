#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/stops_posix.h"

namespace brellnx {
namespace {

// Standard input in `raw` mode while it lives, its `saved` modes back afterwards, however the
// wait ends; the SIGTSTP handler knows both in the meantime. The terminal may keep some of its
// own modes: tcsetattr succeeds when it makes any of the changes, and a terminal whose modes
// are locked (TIOCSLCKTRMIOS) keeps those as they were.
class RawInput {
 public:
  RawInput(const termios& saved, const termios& raw) : saved_(saved), modes_(saved) {
    HoldSuspend held;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    noteKeyWait(saved, raw);
    if (tcgetattr(STDIN_FILENO, &modes_) != 0) modes_ = raw;
  }
  // What the key left in the input (the rest of an arrow key's or a UTF-8 character's bytes)
  // is thrown away with the modes, so that it never reaches the shell.
  ~RawInput() {
    HoldSuspend held;
    noteKeyWaitOver();
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

  // The modes the terminal reads with now.
  const termios& modes() const { return modes_; }

 private:
  termios saved_;
  termios modes_;
};

class PosixKeyboard : public Keyboard {
 public:
  // A run in the background is not attended: the keys typed are the shell's, and its calls
  // on the terminal would stop it (SIGTTOU, SIGTTIN) or change the shell's modes.
  bool attended() override {
    return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && inTheForeground(STDIN_FILENO);
  }

  void discardTypeAhead() override {
    if (isatty(STDIN_FILENO) && inTheForeground(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
  }

  void waitForKey() override {
    termios saved;
    if (!inTheForeground(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    // One key, not shown; Ctrl-C is a key like any other here.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    const RawInput input(saved, raw);
    // Where raw mode cannot be set, the wait is for a line, which is still one key's wait, or,
    // where a read returns at once with nothing (min 0), first for the key to come. A stop that
    // comes now (SIGTERM, SIGHUP) ends the wait with StopRequested. A terminal that went away
    // gives EIO or, read byte by byte, its end, often before its SIGHUP: that is the hang-up.
    const bool byLine = input.modes().c_lflag & ICANON;
    if (!byLine && input.modes().c_cc[VMIN] == 0) {
      pollfd ready = {STDIN_FILENO, POLLIN, 0};
      waitingCall([&] { return ::poll(&ready, 1, -1); });
    }
    char key;
    const ssize_t got = waitingCall([&] { return ::read(STDIN_FILENO, &key, 1); });
    if (got < 0 || (got == 0 && !byLine)) throwHangUp();
  }
};

}  // namespace

std::unique_ptr<Keyboard> openKeyboard() { return std::make_unique<PosixKeyboard>(); }

}  // namespace brellnx
