#include <windows.h>

#include <optional>
#include <string>

#include "common/error.h"
#include "common/messages.h"
#include "platform/terminal.h"
#include "platform/win32/stops_win32.h"
#include "platform/win32/win32_io.h"

namespace brellnx {
namespace {

// The PC's own colour attribute, which the Win32 console keeps for every cell.
WORD attribute(ColourPair colours) {
  return static_cast<WORD>((colours.background & 15) * 16 + (colours.foreground & 15));
}

// The console of this process, drawn on through its screen buffer: standard output when that
// is the console, else the console itself (CONOUT$) while texts go to standard output. Rows
// and columns count within the window that was visible at start.
class Win32Terminal : public Terminal {
 public:
  Win32Terminal()
      : output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        redirected_(!isConsole(output_)),
        ownConsole_(redirected_ ? openConsole() : INVALID_HANDLE_VALUE),
        console_(redirected_ ? ownConsole_.get() : output_) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(console_, &info)) {
      window_ = info.srWindow;
      startAttribute_ = current_ = info.wAttributes;
    } else {
      console_ = INVALID_HANDLE_VALUE;
    }
    if (!GetConsoleCursorInfo(console_, &startCursor_)) startCursor_ = {25, TRUE};
    if (console_ != INVALID_HANDLE_VALUE) {
      noteConsoleToRestore(console_, startCursor_, startAttribute_);
    }
  }
  ~Win32Terminal() override { noteConsoleToRestore(INVALID_HANDLE_VALUE, startCursor_, 7); }
  Win32Terminal(const Win32Terminal&) = delete;
  Win32Terminal& operator=(const Win32Terminal&) = delete;

  ScreenSize size() override {
    if (console_ == INVALID_HANDLE_VALUE) return {};
    return {window_.Bottom - window_.Top + 1, window_.Right - window_.Left + 1};
  }

  void clear(ColourPair colours) override {
    setColours(colours);
    const ConsoleCall call;
    const auto width = static_cast<DWORD>(window_.Right - window_.Left + 1);
    for (SHORT row = window_.Top; row <= window_.Bottom; ++row) {
      DWORD done;
      FillConsoleOutputCharacterA(console_, ' ', width, {window_.Left, row}, &done);
      FillConsoleOutputAttribute(console_, current_, width, {window_.Left, row}, &done);
    }
    moveCursor(1, 1);
  }

  void setColours(ColourPair colours) override {
    current_ = attribute(colours);
    const ConsoleCall call;
    SetConsoleTextAttribute(console_, current_);
  }

  void moveCursor(int row, int column) override {
    const ConsoleCall call;
    SetConsoleCursorPosition(console_, {static_cast<SHORT>(window_.Left + column - 1),
                                        static_cast<SHORT>(window_.Top + row - 1)});
  }

  void put(std::string_view text) override { show(text); }

  void endText() override {
    if (redirected_) show("\r\n");
  }

  void scroll() override {
    const CHAR_INFO blank = {{' '}, current_};
    const ConsoleCall call;
    ScrollConsoleScreenBufferA(console_, &window_, &window_,
                               {window_.Left, static_cast<SHORT>(window_.Top - 1)}, &blank);
    SetConsoleCursorPosition(console_, {window_.Left, window_.Bottom});
  }

  // Shown again, the cursor has the size and visibility it had at start.
  void setCursorVisible(bool visible) override {
    CONSOLE_CURSOR_INFO cursor = startCursor_;
    if (!visible) cursor.bVisible = FALSE;
    const ConsoleCall call;
    SetConsoleCursorInfo(console_, &cursor);
  }

  void resetColours() override {
    current_ = startAttribute_;
    const ConsoleCall call;
    SetConsoleTextAttribute(console_, current_);
  }

 private:
  // Into a redirected output, which may be a pipe that nobody reads, a write can wait, and a
  // stop cancels it; the console's own does not.
  void show(std::string_view text) {
    const std::optional<ConsoleCall> call =
        redirected_ ? std::nullopt : std::make_optional<ConsoleCall>();
    if (!writeAll(output_, text)) {
      throw RunError(standardOutputFailure(windowsReason(GetLastError())));
    }
  }

  static HANDLE openConsole() {
    return CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  }

  // The console calls are best effort, like the escape sequences on a terminal: a console
  // that is not there loses nothing.
  HANDLE output_;
  bool redirected_;
  OwnedHandle ownConsole_;
  HANDLE console_;
  SMALL_RECT window_ = {0, 0, 79, 24};
  WORD startAttribute_ = 7;
  WORD current_ = 7;
  CONSOLE_CURSOR_INFO startCursor_ = {25, TRUE};
};

}  // namespace

std::unique_ptr<Terminal> openTerminal() { return std::make_unique<Win32Terminal>(); }

}  // namespace brellnx
