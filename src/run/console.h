#ifndef BRELLNX_RUN_CONSOLE_H_
#define BRELLNX_RUN_CONSOLE_H_

#include "common/stops.h"
#include "platform/keyboard.h"
#include "run/text_screen.h"
#include "screens/screens.h"

namespace brellnx {

// Clears the console and draws the banner. On a screen too small for it, raises RunError at
// the first text placed outside it, with the texts before it drawn, saying how large a
// terminal the banner needs.
void showBanner(TextScreen& screen);

// Throws the RunError that showBanner throws on a screen of `size`, having drawn nothing, or
// returns when the banner fits: what --check asks of the terminal that a run would draw on.
void checkBannerFits(ScreenSize size);

// The message drawn before a screen file is created; the two stand one above the other.
void showProgress(TextScreen& screen, ScreenKind screenKind);

// What the operator sees after a break: "*Break*", and when someone is there to read it, a
// request for a key, which it waits for. The texts are written while the break still ends a
// write that waits (a full pipe gives the notice up); `stops` is acknowledged just before the
// wait for the key, which only a later stop ends.
void showBreak(TextScreen& screen, Keyboard& keyboard, StopCheck& stops);

}  // namespace brellnx

#endif  // BRELLNX_RUN_CONSOLE_H_
