#ifndef BRELLNX_PLATFORM_CHARACTER_SET_H_
#define BRELLNX_PLATFORM_CHARACTER_SET_H_

#include <string>
#include <string_view>

#include "common/terminal_text.h"

namespace brellnx {

// `text` in code page 437, as the screens hold it, in the character set that the user's
// terminal shows: converted when the locale's character set is UTF-8, as it stands otherwise.
// A locale that the system cannot load counts by its name (xx_XX.UTF-8). A byte that cannot be
// converted stays as it is.
std::string forTheUsersTerminal(std::string_view text);

// How the user's terminal takes text, for what the program shows there (terminal_text.h): its
// character set as the locale names it on POSIX, a console's output code page on Windows.
TerminalCharacters usersTerminalCharacters();

// True when standard output is a terminal that shows the colours of a caller's ANSI screen:
// not redirected, not TERM=dumb (POSIX), one that takes escape sequences (Windows), and with no
// NO_COLOR set to a value, as that convention asks.
bool standardOutputShowsColours();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_CHARACTER_SET_H_
