#include "platform/posix/leases_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace brellnx {
namespace {

// The whole of a file under /proc, whose size stat does not tell; empty when it cannot be read.
std::string readWhole(const char* path) {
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

// A lease's line of /proc/locks is "1: LEASE  ACTIVE    READ 4242 08:01:1234 0 EOF", or
// BREAKING while it is being broken, or DELEG for an NFS server's delegation: its device as
// major:minor in hex and its inode in decimal. A waiter's line has "->" after the number, so
// its fields do not match.
bool isLeaseLineOf(const char* line, const struct stat& file) {
  char kind[16], state[16], access[16];
  long long pid = 0;
  unsigned major_ = 0, minor_ = 0;
  unsigned long long inode = 0;
  if (std::sscanf(line, "%*s %15s %15s %15s %lld %x:%x:%llu", kind, state, access, &pid, &major_,
                  &minor_, &inode) != 7) {
    return false;
  }
  return (std::strcmp(kind, "LEASE") == 0 || std::strcmp(kind, "DELEG") == 0) &&
         major_ == major(file.st_dev) && minor_ == minor(file.st_dev) && inode == file.st_ino;
}

}  // namespace

bool leaseIsHeldOn(const struct stat& file) {
  const std::string locks = readWhole("/proc/locks");
  for (std::size_t at = 0; at < locks.size();) {
    std::size_t end = locks.find('\n', at);
    if (end == std::string::npos) end = locks.size();
    if (isLeaseLineOf(locks.substr(at, end - at).c_str(), file)) return true;
    at = end + 1;
  }
  return false;
}

long leaseBreakSeconds() {
  constexpr long kLinuxDefault = 45;
  const std::string text = readWhole("/proc/sys/fs/lease-break-time");
  long seconds = 0;
  if (std::sscanf(text.c_str(), "%ld", &seconds) != 1 || seconds < 0) return kLinuxDefault;
  return seconds;
}

}  // namespace brellnx
