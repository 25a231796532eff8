#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_io.h"
#include "platform/run_lock.h"

namespace brellnx {
namespace {

// A process's number from its directory's name under /proc; 0 for any other name.
long long processNumber(const char* name) {
  char* end = nullptr;
  const long long number = std::strtoll(name, &end, 10);
  return end != name && *end == '\0' ? number : 0;
}

// The process that took an flock on `file` (its device and inode), from the lines that
// /proc/PID/fdinfo/N gives for a descriptor whose open file holds locks (Linux): "lock:\t1:
// FLOCK  ADVISORY  WRITE 4242 08:01:1234 0 EOF", the device as major:minor in hex and the
// inode in decimal. -1 when no line is of an flock on it; the number may be of a process that
// has ended, or 0 for one outside this PID namespace.
long long flockTaker(const std::string& fdinfo, const struct stat& file) {
  for (std::size_t at = fdinfo.find("lock:"); at != std::string::npos;
       at = fdinfo.find("lock:", at + 1)) {
    char kind[16];
    long long pid = 0;
    unsigned major_ = 0, minor_ = 0;
    unsigned long long inode = 0;
    if (sscanf(fdinfo.c_str() + at, "lock: %*s %15s %*s %*s %lld %x:%x:%llu", kind, &pid, &major_,
               &minor_, &inode) == 5 &&
        strcmp(kind, "FLOCK") == 0 && major_ == major(file.st_dev) &&
        minor_ == minor(file.st_dev) && inode == file.st_ino) {
      return pid;
    }
  }
  return -1;
}

// The taker of the flock on `file` that a descriptor of process `pid` (its name under /proc)
// holds, or -1 when none does, or when its descriptors cannot be looked at (another user's
// process, to all but root). Read from /proc/PID/fdinfo, which names the locked device and
// inode without touching the file (a stat of /proc/PID/fd/N would wait on a stalled file
// system), and lists no lock for a run that only waits with the directory open.
long long flockTakerHeldBy(const std::string& pid, const struct stat& file) {
  const std::string fdinfo = "/proc/" + pid + "/fdinfo";
  DIR* descriptors = opendir(fdinfo.c_str());
  if (descriptors == nullptr) return -1;
  long long taker = -1;
  while (const dirent* descriptor = readdir(descriptors)) {
    if (descriptor->d_name[0] == '.') continue;
    taker = flockTaker(readProcFile(fdinfo + "/" + descriptor->d_name), file);
    if (taker >= 0) break;
  }
  closedir(descriptors);
  return taker;
}

// A live process that holds the flock on `directory`. The process that took it, which
// /proc/locks names, may have ended while a child that it started goes on holding it; so only
// a process that has the lock's open file now is named, the taker first if it is one of them.
std::optional<long long> liveFlockHolder(const struct stat& directory) {
  DIR* processes = opendir("/proc");
  if (processes == nullptr) return std::nullopt;
  std::optional<long long> holder;
  while (const dirent* process = readdir(processes)) {
    const long long pid = processNumber(process->d_name);
    if (pid <= 0) continue;
    const long long taker = flockTakerHeldBy(process->d_name, directory);
    if (taker < 0) continue;
    if (!holder || pid == taker) holder = pid;
    if (pid == taker) break;
  }
  closedir(processes);
  return holder;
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
    return liveFlockHolder(directory);
  }

 private:
  int fd_ = -1;
  int openError_ = 0;
};

}  // namespace

std::unique_ptr<RunLock> makeRunLock() { return std::make_unique<PosixRunLock>(); }

}  // namespace brellnx
