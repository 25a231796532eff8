#include "platform/posix/posix_io.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/standard_streams.h"

namespace brellnx {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t took = waitingCall([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (took == 0) errno = ENOSPC;
    if (took <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(took));
  }
  return true;
}

std::string readProcFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

namespace {

// Best effort, as standard_streams.h says: a stop that comes while the stream is full ends
// the write, and the stop is what the process reports.
void writeBestEffort(int fd, std::string_view text) {
  try {
    writeAll(fd, text);
  } catch (const StopRequested&) {
  }
}

}  // namespace

void writeStandardOutput(std::string_view text) { writeBestEffort(STDOUT_FILENO, text); }

void writeStandardError(std::string_view text) { writeBestEffort(STDERR_FILENO, text); }

// A new descriptor is the lowest one free, so a closed standard one would be the next file's.
void openClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int opened = ::open(kNullDevice, O_RDWR | O_NOCTTY);
    if (opened > fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace brellnx
