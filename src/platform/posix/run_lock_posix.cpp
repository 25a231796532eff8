#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/run_lock.h"

namespace brellnx {
namespace {

// The holder of an flock on the file `file` is, as /proc/locks lists it (Linux): a line
// "1: FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF", its device as major:minor in hex and
// its inode in decimal. A waiter's line has "->" after the number; a holder that is not in
// this process's PID namespace shows as 0.
std::optional<long long> flockHolder(const struct stat& file) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, where;
    long long pid = 0;
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> mode >> access >> pid >> where)) continue;
    unsigned major_ = 0, minor_ = 0;
    unsigned long long inode = 0;
    if (sscanf(where.c_str(), "%x:%x:%llu", &major_, &minor_, &inode) != 3) continue;
    if (major_ == major(file.st_dev) && minor_ == minor(file.st_dev) && inode == file.st_ino &&
        pid > 0) {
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
