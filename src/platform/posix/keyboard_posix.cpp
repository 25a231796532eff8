#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include "platform/keyboard.h"

namespace brellnx {
namespace {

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
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) {
      char key;
      while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
      }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
};

}  // namespace

std::unique_ptr<Keyboard> openKeyboard() { return std::make_unique<PosixKeyboard>(); }

}  // namespace brellnx
