#include "platform/posix/posix_io.h"

#include <errno.h>
#include <unistd.h>

#include "platform/standard_streams.h"

namespace brellnx {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t took = ::write(fd, bytes.data(), bytes.size());
    if (took < 0 && errno == EINTR) continue;
    if (took == 0) errno = ENOSPC;
    if (took <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(took));
  }
  return true;
}

void writeStandardOutput(std::string_view text) { writeAll(STDOUT_FILENO, text); }

void writeStandardError(std::string_view text) { writeAll(STDERR_FILENO, text); }

}  // namespace brellnx
