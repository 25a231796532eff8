#ifndef BRELLNX_PLATFORM_CHARACTER_SET_H_
#define BRELLNX_PLATFORM_CHARACTER_SET_H_

#include <string>
#include <string_view>

namespace brellnx {

// `text` in code page 437, as the screens hold it, in the character set that the user's
// terminal shows: converted when the locale's character set is UTF-8, as it stands otherwise.
// A locale that the system cannot load counts by its name (xx_XX.UTF-8). A byte that cannot be
// converted stays as it is.
std::string forTheUsersTerminal(std::string_view text);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_CHARACTER_SET_H_
