#include "platform/posix/leases_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/posix/posix_io.h"

namespace brellnx {
namespace {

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
  const std::string locks = readProcFile("/proc/locks");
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
  const std::string text = readProcFile("/proc/sys/fs/lease-break-time");
  long seconds = 0;
  if (std::sscanf(text.c_str(), "%ld", &seconds) != 1 || seconds < 0) return kLinuxDefault;
  return seconds;
}

}  // namespace brellnx
