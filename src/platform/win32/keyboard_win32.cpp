#include <windows.h>

#include "platform/keyboard.h"
#include "platform/win32/stops_win32.h"
#include "platform/win32/win32_io.h"

namespace brellnx {
namespace {

// A key that counts as "any key": pressed, and not a shift or lock key on its own, which the
// PC's keyboard never reported as a key either. A Ctrl held down from the break repeats and
// would end the wait at once.
bool isKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

// Reads the console's input until a key is pressed, or until a stop comes after the break
// (the window closed), whichever is first.
void waitForAKeyPress(HANDLE input) {
  const HANDLE waits[] = {input, endWaitEvent()};
  const DWORD count = waits[1] != nullptr ? 2 : 1;
  for (;;) {
    if (WaitForMultipleObjects(count, waits, FALSE, INFINITE) != WAIT_OBJECT_0) return;
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &record, 1, &read)) return;
    if (read == 1 && isKeyPress(record)) return;
  }
}

class Win32Keyboard : public Keyboard {
 public:
  // Told at start: after a break, until the run acknowledges it, the console handler cancels
  // the run's calls to the console as it cancels any other, and one cancelled here would take
  // the console for gone.
  Win32Keyboard()
      : attended_(isConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
                  isConsole(GetStdHandle(STD_OUTPUT_HANDLE))) {}

  bool attended() override { return attended_; }

  void discardTypeAhead() override {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const ConsoleCall call;
    if (isConsole(input)) FlushConsoleInputBuffer(input);
  }

  void waitForKey() override {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD saved;
    if (!GetConsoleMode(input, &saved)) return;
    // Key events are read as they come and never echoed; Ctrl-C is a key like any other here.
    if (SetConsoleMode(input,
                       saved & ~(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT))) {
      waitForAKeyPress(input);
    }
    SetConsoleMode(input, saved);
    // A console window closed meanwhile ends the run now that the console is as it was.
    throwIfInterruptingStop();
  }

 private:
  const bool attended_;
};

}  // namespace

std::unique_ptr<Keyboard> openKeyboard() { return std::make_unique<Win32Keyboard>(); }

}  // namespace brellnx
