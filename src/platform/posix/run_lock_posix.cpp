#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/run_lock.h"

namespace brellnx {
namespace {

// The whole of a file under /proc, whose size stat does not tell; empty when it cannot be read.
std::string readProcFile(const char* path) {
  std::string text;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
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

// The holder of an flock on the file `file` is, as /proc/locks lists it (Linux): a line
// "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF", its device as major:minor in hex and
// its inode in decimal. A waiter's line has "->" after the number, so its fields do not match;
// a holder that is not in this process's PID namespace shows as 0.
std::optional<long long> flockHolder(const struct stat& file) {
  const std::string locks = readProcFile("/proc/locks");
  std::size_t at = 0;
  while (at < locks.size()) {
    std::size_t end = locks.find('\n', at);
    if (end == std::string::npos) end = locks.size();
    const std::string line = locks.substr(at, end - at);
    at = end + 1;
    char kind[16], mode[16], access[16];
    long long pid = 0;
    unsigned major_ = 0, minor_ = 0;
    unsigned long long inode = 0;
    if (sscanf(line.c_str(), "%*s %15s %15s %15s %lld %x:%x:%llu", kind, mode, access, &pid,
               &major_, &minor_, &inode) != 7) {
      continue;
    }
    if (strcmp(kind, "FLOCK") == 0 && major_ == major(file.st_dev) &&
        minor_ == minor(file.st_dev) && inode == file.st_ino && pid > 0) {
      return pid;
    }
  }
  return std::nullopt;
}

// An flock on the directory itself, through a descriptor that opens it for reading.
class PosixRunLock : public RunLock {
 public:
  PosixRunLock() {
    fd_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) openError_ = errno;
  }
  PosixRunLock(const PosixRunLock&) = delete;
  PosixRunLock& operator=(const PosixRunLock&) = delete;
  // Closing the descriptor lets the lock go.
  ~PosixRunLock() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // The directory's descriptor stays open for the run's whole length, so that two runs never
  // mix their screens: the one file beside the file the run is reading or writing that it
  // holds open. It names no file of the board's, and nothing is read from it or written to it.
  LockTry tryLock() override {
    if (fd_ < 0) return {LockTry::Result::kCannotLock, strerror(openError_)};
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return {LockTry::Result::kTaken, {}};
      if (errno == EWOULDBLOCK) return {LockTry::Result::kHeld, {}};
      if (errno == EINTR) continue;
      // ENOLCK, EOPNOTSUPP; and EBADF from NFS, which takes an flock as a lock for writing
      // that a directory, open for reading only, cannot have.
      return {LockTry::Result::kCannotLock, strerror(errno)};
    }
  }

  std::optional<long long> holder() override {
    struct stat directory;
    if (fd_ < 0 || ::fstat(fd_, &directory) != 0) return std::nullopt;
    return flockHolder(directory);
  }

 private:
  int fd_ = -1;
  int openError_ = 0;
};

}  // namespace

std::unique_ptr<RunLock> makeRunLock() { return std::make_unique<PosixRunLock>(); }

}  // namespace brellnx
