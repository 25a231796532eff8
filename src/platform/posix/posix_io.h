#ifndef BRELLNX_PLATFORM_POSIX_POSIX_IO_H_
#define BRELLNX_PLATFORM_POSIX_POSIX_IO_H_

#include <errno.h>

#include <string>
#include <string_view>

#include "platform/stops.h"

namespace brellnx {

// Makes a system call that may wait (open, read, write) and returns what it returned. It gives
// up for a stop before the call starts and after it fails (platform/stops.h). A call that
// another signal interrupted (EINTR) is made again; any other failure leaves errno as the call
// set it.
template <typename Call>
auto waitingCall(Call call) {
  for (;;) {
    throwIfUnhandledStop();
    const auto result = call();
    if (result >= 0) return result;
    const int error = errno;
    throwIfInterruptingStop();
    if (error != EINTR) {
      errno = error;
      return result;
    }
  }
}

// Writes all of `bytes` to `fd` through waitingCall, going on after a partial write. False
// when the system took no more, with errno saying why (ENOSPC when it took nothing and said
// nothing).
bool writeAll(int fd, std::string_view bytes);

// The whole of a file under /proc, whose size stat does not tell; empty where it cannot be
// read.
std::string readProcFile(const std::string& path);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_POSIX_POSIX_IO_H_
