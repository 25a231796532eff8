#ifndef BRELLNX_PLATFORM_BREAK_SIGNAL_H_
#define BRELLNX_PLATFORM_BREAK_SIGNAL_H_

namespace brellnx {

// Notes the operator's keyboard break (SIGINT). The handler only sets a flag, which the run
// reads at its checks. When SIGINT was ignored at start (a background job), it stays ignored.
void installBreakHandler();

// True once a SIGINT has arrived.
bool breakArrived();

// Ends the process by SIGINT itself, so that a calling shell sees the interrupt.
[[noreturn]] void endByBreak();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_BREAK_SIGNAL_H_
