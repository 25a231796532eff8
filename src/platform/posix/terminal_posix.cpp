#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "common/run_error.h"
#include "platform/posix/posix_io.h"
#include "platform/terminal.h"

namespace brellnx {
namespace {

// The ECMA-48 colour number of a PC colour: the PC numbers blue as 1 and red as 4, ECMA-48
// the other way round, and the bright half of the palette is 90 to 97.
int ecmaColour(PcColour colour) {
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[colour & 7] + (colour & 8 ? 60 : 0);
}

std::string sgr(ColourPair colours) {
  return "\x1b[" + std::to_string(30 + ecmaColour(colours.foreground)) + ";" +
         std::to_string(40 + ecmaColour(colours.background)) + "m";
}

class PosixTerminal : public Terminal {
 public:
  PosixTerminal() {
    if (isatty(STDOUT_FILENO)) {
      control_ = STDOUT_FILENO;
    } else {
      redirected_ = true;
      control_ = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
  }
  ~PosixTerminal() override {
    if (redirected_ && control_ >= 0) ::close(control_);
  }

  ScreenSize size() override {
    ScreenSize size;
    winsize window{};
    if (control_ >= 0 && ioctl(control_, TIOCGWINSZ, &window) == 0 && window.ws_row > 0 &&
        window.ws_col > 0) {
      size.rows = window.ws_row;
      size.columns = window.ws_col;
    }
    return size;
  }

  void clear(ColourPair colours) override { control(sgr(colours) + "\x1b[2J\x1b[H"); }
  void setColours(ColourPair colours) override { control(sgr(colours)); }
  void moveCursor(int row, int column) override {
    control("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H");
  }
  void put(std::string_view text) override { show(text); }
  void endText() override {
    if (redirected_) show("\r\n");
  }
  void scroll() override { control("\x1b[999;1H\n"); }
  void setCursorVisible(bool visible) override { control(visible ? "\x1b[?25h" : "\x1b[?25l"); }
  void resetColours() override { control("\x1b[0m"); }

 private:
  // The screen's own sequences are best effort: a terminal that went away loses nothing.
  void control(std::string_view bytes) {
    if (control_ >= 0) writeAll(control_, bytes);
  }
  void show(std::string_view text) {
    if (!writeAll(STDOUT_FILENO, text)) {
      throw RunError(std::string("cannot write to standard output: ") + strerror(errno));
    }
  }

  bool redirected_ = false;
  int control_ = -1;
};

}  // namespace

std::unique_ptr<Terminal> openTerminal() { return std::make_unique<PosixTerminal>(); }

}  // namespace brellnx
