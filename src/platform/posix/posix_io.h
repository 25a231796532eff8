#ifndef BRELLNX_PLATFORM_POSIX_POSIX_IO_H_
#define BRELLNX_PLATFORM_POSIX_POSIX_IO_H_

#include <errno.h>

#include <string_view>

#include "common/stops.h"
#include "platform/posix/stops_posix.h"

namespace brellnx {

// Makes a system call that may wait (open, read, write) and returns what it returned. Before
// each call it gives up for a stop that the run has not yet acted on, so that a run that reads
// or writes block after block without ever waiting (/dev/zero, a huge sparse file) answers a
// stop within one block. When a signal interrupts the call (EINTR) it is made again, unless a
// stop that the run has not yet acknowledged has arrived: then it throws StopRequested for
// that stop. A call that fails in any other way while such a stop is pending gives up for it
// too, so that a hung-up terminal is not reported as an error of its own. Otherwise a failure
// leaves errno as the call set it.
template <typename Call>
auto waitingCall(Call call) {
  for (;;) {
    giveUpForAnUnseenStop();
    const auto result = call();
    if (result >= 0) return result;
    const int error = errno;
    if (const Stop stop = unacknowledgedStop(); stop != Stop::kNone) throw StopRequested{stop};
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

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_POSIX_POSIX_IO_H_
