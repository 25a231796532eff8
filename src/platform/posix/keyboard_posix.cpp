#include <termios.h>
#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/posix/interrupts_posix.h"
#include "platform/posix/posix_io.h"

namespace brellnx {
namespace {

// Standard input in `raw` mode while it lives, its `saved` modes back afterwards, however the
// wait ends; the SIGTSTP handler knows both in the meantime.
class RawInput {
 public:
  RawInput(const termios& saved, const termios& raw) : saved_(saved) {
    HoldSuspend held;
    set_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    if (set_) noteKeyWait(saved, raw);
  }
  ~RawInput() {
    HoldSuspend held;
    noteKeyWaitOver();
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;

  bool set() const { return set_; }

 private:
  termios saved_;
  bool set_ = false;
};

class PosixKeyboard : public Keyboard {
 public:
  bool attended() override { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

  void discardTypeAhead() override {
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
  }

  void waitForKey() override {
    termios saved;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    // One key, not shown; Ctrl-C is a key like any other here.
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    const RawInput input(saved, raw);
    if (!input.set()) return;
    // A stop that comes now (SIGTERM, SIGHUP) ends the wait with BreakRequested.
    char key;
    waitingCall([&] { return ::read(STDIN_FILENO, &key, 1); });
  }
};

}  // namespace

std::unique_ptr<Keyboard> openKeyboard() { return std::make_unique<PosixKeyboard>(); }

}  // namespace brellnx
