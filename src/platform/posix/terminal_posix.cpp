#include "platform/posix/terminal_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "common/error.h"
#include "common/messages.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/stops_posix.h"

namespace brellnx {
namespace {

// The ECMA-48 colour number of a PC colour: the PC numbers blue as 1 and red as 4, ECMA-48
// the other way round, and the bright half of the palette is 90 to 97.
int ecmaColour(PcColour colour) {
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[colour & 7] + (colour & 8 ? 60 : 0);
}

void appendNumber(std::string& to, int number) {
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  to.append(digits, end);
}

// Appends the control sequence with the two numbers and the final byte given: ESC [ 1 ; 2 H.
void appendSequence(std::string& to, int first, int second, char final) {
  to += "\x1b[";
  appendNumber(to, first);
  to += ';';
  appendNumber(to, second);
  to += final;
}

void appendSgr(std::string& to, ColourPair colours) {
  appendSequence(to, 30 + ecmaColour(colours.foreground), 40 + ecmaColour(colours.background), 'm');
}

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

// Control sequences are held until the text they prepare is shown, so that each text goes out
// in one write: on a terminal with the sequences before it, redirected with its CR LF. What
// is left over (the cursor shown again at the end) goes when the cursor is shown.
class PosixTerminal : public Terminal {
 public:
  PosixTerminal(int output, bool outputIsTerminal, int control, bool ownsControl)
      : output_(output),
        redirected_(!outputIsTerminal),
        control_(outputIsTerminal ? output : control),
        ownsControl_(ownsControl) {
    noteControlTerminal(control_);
  }
  ~PosixTerminal() override {
    sendHeld();
    noteResumeBytes("");
    noteControlTerminal(-1);
    if (ownsControl_ && control_ >= 0) ::close(control_);
  }
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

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

  void clear(ColourPair colours) override {
    setColours(colours);
    hold("\x1b[2J\x1b[H");
  }
  void setColours(ColourPair colours) override {
    noteColours(colours);
    if (control_ >= 0) appendSgr(held_, colours);
  }
  void moveCursor(int row, int column) override {
    if (control_ >= 0) appendSequence(held_, row, column, 'H');
  }
  void put(std::string_view text) override {
    if (redirected_) {
      text_ += text;
      return;
    }
    held_ += text;
    show(held_);
  }
  void endText() override {
    if (!redirected_) return;
    sendHeld();
    text_ += "\r\n";
    show(text_);
  }
  void scroll() override { hold("\x1b[999;1H\n"); }
  void setCursorVisible(bool visible) override {
    hidden_ = !visible;
    noteState();
    hold(visible ? kShowCursor : kHideCursor);
    if (visible) sendHeld();
  }
  void resetColours() override {
    coloursSet_ = false;
    noteState();
    hold("\x1b[0m");
  }

 private:
  void hold(std::string_view bytes) {
    if (control_ >= 0) held_ += bytes;
  }

  // The screen's own sequences are best effort: a terminal that went away loses nothing, and
  // a stop that comes while they wait is seen at the run's next check.
  void sendHeld() {
    if (held_.empty()) return;
    try {
      writeAll(control_, held_);
    } catch (const StopRequested&) {
    }
    held_.clear();
  }

  // Writes `bytes` to standard output and empties it. Throws RunError when they cannot be
  // written, and StopRequested when a stop comes while the write waits.
  void show(std::string& bytes) {
    bool written;
    try {
      written = writeAll(output_, bytes);
    } catch (const StopRequested&) {
      bytes.clear();
      throw;
    }
    bytes.clear();
    if (!written) {
      throw RunError(standardOutputFailure(strerror(errno)));
    }
  }

  void noteColours(ColourPair colours) {
    colours_ = colours;
    coloursSet_ = true;
    noteState();
  }

  // Tells the SIGTSTP handler how to set the terminal up again after the process went on.
  void noteState() {
    if (control_ < 0) return;
    std::string resume = hidden_ ? kHideCursor : "";
    if (coloursSet_) appendSgr(resume, colours_);
    noteResumeBytes(resume);
  }

  int output_;
  bool redirected_;
  int control_;
  bool ownsControl_;
  std::string held_;  // control sequences, and on a terminal the text, not yet written
  std::string text_;  // redirected: the text waiting for its CR LF
  bool hidden_ = false;
  bool coloursSet_ = false;
  ColourPair colours_;
};

}  // namespace

std::unique_ptr<Terminal> openTerminalOn(int output, bool outputIsTerminal, int control) {
  return std::make_unique<PosixTerminal>(output, outputIsTerminal, control, false);
}

std::unique_ptr<Terminal> openTerminal() {
  if (isatty(STDOUT_FILENO)) {
    return std::make_unique<PosixTerminal>(STDOUT_FILENO, true, STDOUT_FILENO, false);
  }
  const int control = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  return std::make_unique<PosixTerminal>(STDOUT_FILENO, false, control, true);
}

}  // namespace brellnx
