#ifndef BRELLNX_PLATFORM_WIN32_STOPS_WIN32_H_
#define BRELLNX_PLATFORM_WIN32_STOPS_WIN32_H_

#include <windows.h>

#include "platform/stops.h"

namespace brellnx {

// A manual-reset event that is set when a stop comes after the run acknowledged its break
// (Ctrl-C again, the console window closed while the run waits for a key), so that a wait for
// the console's input can end for it.
HANDLE endWaitEvent();

// The console as the run found it, which the escape gives back before it ends the process:
// the cursor shown as it was, and the colours.
void noteConsoleToRestore(HANDLE console, const CONSOLE_CURSOR_INFO& cursor, WORD attribute);

// Marks, for its lifetime, a call of the run's thread to the console, which is never
// cancelled: a console does not keep a call waiting, and one that the handler cancelled while
// the run shows "*Break*" would lose the text, the cursor's place or the request for a key.
class ConsoleCall {
 public:
  ConsoleCall();
  ~ConsoleCall();
  ConsoleCall(const ConsoleCall&) = delete;
  ConsoleCall& operator=(const ConsoleCall&) = delete;
};

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_WIN32_STOPS_WIN32_H_
