#ifndef BRELLNX_PLATFORM_RUN_LOCK_H_
#define BRELLNX_PLATFORM_RUN_LOCK_H_

#include <memory>
#include <optional>
#include <string>

namespace brellnx {

// What one try for the lock found.
struct LockTry {
  enum class Result {
    kTaken,       // this run holds the lock now, until the RunLock is dropped
    kHeld,        // another run holds it
    kCannotLock,  // this directory cannot be locked here (its file system has no locks)
  };
  Result result;
  // For kCannotLock, the system's reason, as a message ends with it.
  std::string reason;
};

// The lock by which one run at a time has the current directory, a board's, to itself, so
// that two runs never mix their screens. It is the directory's own: no file is made for it,
// and every spelling of the directory (a link, another letter case, a substituted drive) meets
// at the one lock. Advisory: only runs of brellnx take it. It is held until the RunLock is
// dropped, or the process ends however it ends.
class RunLock {
 public:
  virtual ~RunLock() = default;

  // Tries once to take the lock, without waiting.
  virtual LockTry tryLock() = 0;

  // A live process that holds the lock, where the system tells one; nullopt where it does not
  // (Windows: a mutex names no owner), or where no process that holds it can be looked at.
  virtual std::optional<long long> holder() = 0;
};

// The lock of this process's current directory, not yet taken.
std::unique_ptr<RunLock> makeRunLock();

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_RUN_LOCK_H_
