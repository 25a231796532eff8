#include "platform/run_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;
using Result = LockTry::Result;

// The current directory, changed for the test's length.
class InDirectory {
 public:
  InDirectory() : before_(fs::current_path()) {}
  ~InDirectory() { fs::current_path(before_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

  // The lock of `dir`, reached by that spelling of it.
  std::unique_ptr<RunLock> lockOf(const fs::path& dir) {
    fs::current_path(dir);
    return makeRunLock();
  }

 private:
  fs::path before_;
};

// What `lock` finds when another thread tries it: a mutex is its owning thread's however often
// that thread takes it. A lock that the thread took it lets go there too.
Result tryOnAnotherThread(std::unique_ptr<RunLock>& lock, bool thenDrop = false) {
  Result result = Result::kCannotLock;
  std::thread([&] {
    result = lock->tryLock().result;
    if (thenDrop) lock.reset();
  }).join();
  return result;
}

// Two locks of one directory, by two spellings of its name, meet: the second is held while the
// first is taken, and taken once the first is dropped. Another directory's lock is its own.
TEST(RunLock, OneDirectoryByAnySpellingHasOneLock) {
  ScopedTempDir board, other;
  fs::create_directory(board / "sub");
  InDirectory in;
  std::unique_ptr<RunLock> first = in.lockOf(board.path());
  ASSERT_EQ(first->tryLock().result, Result::kTaken);
  std::unique_ptr<RunLock> second = in.lockOf(board / "sub" / "..");
  std::unique_ptr<RunLock> elsewhere = in.lockOf(other.path());
  EXPECT_EQ(tryOnAnotherThread(second), Result::kHeld);
  EXPECT_EQ(tryOnAnotherThread(elsewhere, true), Result::kTaken);
  first.reset();
  EXPECT_EQ(tryOnAnotherThread(second, true), Result::kTaken);
}

}  // namespace
}  // namespace brellnx::test
