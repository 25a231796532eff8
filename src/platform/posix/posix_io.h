#ifndef BRELLNX_PLATFORM_POSIX_POSIX_IO_H_
#define BRELLNX_PLATFORM_POSIX_POSIX_IO_H_

#include <string_view>

namespace brellnx {

// Writes all of `bytes` to `fd`, going on after a signal or a partial write. False when the
// system took no more, with errno saying why (ENOSPC when it took nothing and said nothing).
bool writeAll(int fd, std::string_view bytes);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_POSIX_POSIX_IO_H_
