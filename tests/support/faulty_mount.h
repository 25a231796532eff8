#ifndef BRELLNX_TESTS_SUPPORT_FAULTY_MOUNT_H_
#define BRELLNX_TESTS_SUPPORT_FAULTY_MOUNT_H_

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace brellnx::test {

// A directory mounted through a FUSE file system with one fault of a real one
// (tests/support/faulty_fuse), for as long as this lives: what the system's own calls do
// when a file system fails, on every target that runs on this machine's kernel. However the
// test ends, the mount goes, and a read that it holds waiting is released first, so that no
// process is left waiting on it.
class FaultyMount {
 public:
  enum class Fault {
    kFlushFails,        // closing a file that was written fails with EIO
    kShortWrites,       // each write takes half of what it is asked
    kStalledReads,      // each read waits until released, or until its reader is interrupted
    kDeafStalledReads,  // each read waits until released, interrupted or not
    kRoomFor1K,         // each file has room for its first 1,024 bytes, then ENOSPC
    kZeroWrites,        // each write takes nothing and returns 0
    kCutsFail,          // each truncate fails with EIO
    kFailingListings,   // a directory's listing fails with EIO after its first entries
    kMirror,            // no fault: the same files on another device, as a FUSE mirror
    kFatNames,          // names in any letter case, each spelling with its own inode number
    kStalledWrites,     // each write waits until released, interrupted or not
    kSlowFailingFlush,  // closing a file that was written waits until released, then fails
                        // with EIO
  };

  // Mounts at `mountpoint` what `backing` holds; makes both directories.
  FaultyMount(Fault fault, const std::filesystem::path& backing,
              const std::filesystem::path& mountpoint);
  ~FaultyMount();
  FaultyMount(const FaultyMount&) = delete;
  FaultyMount& operator=(const FaultyMount&) = delete;

  // Empty when mounted; otherwise why there is no mount here, for the test to skip with.
  const std::string& whyNot() const { return whyNot_; }

  // Waits until a read (or a flush) on the mount waits, for at most `seconds`; false when none
  // did.
  bool waitUntilAReadStalls(double seconds = 10);
  // The same for a write, on a mount of kStalledWrites.
  bool waitUntilAWriteStalls(double seconds = 10) { return nextLine(seconds) == "stalled"; }
  // Lets every read that waits, and every later one, go on.
  void release();

 private:
  std::string mount(Fault fault, const std::filesystem::path& backing);
  // The next line the file system says, or "" when it says none within `seconds`.
  std::string nextLine(double seconds);
  void unmount();

  std::filesystem::path mountpoint_;
  pid_t server_ = -1;
  int channel_ = -1;  // the server's standard input and output
  std::string heard_;
  std::string whyNot_;
};

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_FAULTY_MOUNT_H_
