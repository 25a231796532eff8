#ifndef BRELLNX_PLATFORM_POSIX_LEASES_POSIX_H_
#define BRELLNX_PLATFORM_POSIX_LEASES_POSIX_H_

#include <sys/stat.h>

namespace brellnx {

// A lease (F_SETLEASE, or an NFS server's delegation, or Samba's kernel oplock) lets its holder
// know before another program opens the file: an open for writing waits until the holder gives
// it up, or until the system's lease-break time has passed. Any open for writing starts that
// break, even one with O_NONBLOCK that fails at once, so these only look.

// True when a lease is held on the file that `file` tells of, as /proc/locks lists it (Linux);
// false where it lists none or cannot be read (a unit's ProcSubset=pid hides it), where only
// the check's open finds the lease, failing with EWOULDBLOCK.
bool leaseIsHeldOn(const struct stat& file);

// How long, in seconds, an open waits at most for a lease's holder to give it up: the system's
// /proc/sys/fs/lease-break-time, 45 where that cannot be read.
long leaseBreakSeconds();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_POSIX_LEASES_POSIX_H_
