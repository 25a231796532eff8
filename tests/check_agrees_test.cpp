// brellnx --check agrees with the run where the run waits, holds descriptors, or makes a file
// that a later path goes through; and it changes nothing for another program on the way: a
// lease's holder, a FIFO's reader.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// The line that ends standard error: the failure line, where there is one.
std::string lastLine(const std::string& err) {
  const std::size_t end = err.find_last_not_of("\r\n");
  if (end == std::string::npos) return "";
  const std::size_t start = err.find_last_of('\n', end);
  return err.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start + 1));
}

ProgramResult check(const ScopedTempDir& dir, ProgramOptions options = {}) {
  options.arguments = {"--check"};
  return runProgram(dir.path(), options);
}

// Waits for at most `seconds` for a byte on `fd`; false when none came.
bool byteComes(int fd, double seconds) {
  pollfd one{.fd = fd, .events = POLLIN, .revents = 0};
  return ::poll(&one, 1, static_cast<int>(seconds * 1000)) == 1;
}

int leaseFd = -1;
int toldFd = -1;

// The lease's break: given up at once, as a file server gives up its oplock, and told.
extern "C" void onLeaseBreak(int) {
  ::fcntl(leaseFd, F_SETLEASE, F_UNLCK);
  [[maybe_unused]] const ssize_t wrote = ::write(toldFd, "b", 1);
}

// A file server's hold on a file: a process of its own with a read lease on `path`, which
// needs the file open for reading only and no writer. Gives the lease up as soon as the
// system tells it that an open is breaking it, and says so on told().
class LeaseHolder {
 public:
  explicit LeaseHolder(const fs::path& path) {
    int ready[2];
    int told[2];
    if (::pipe(ready) != 0 || ::pipe(told) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(told[0]);
      toldFd = told[1];
      signal(SIGIO, onLeaseBreak);
      leaseFd = ::open(path.c_str(), O_RDONLY);
      const char held = ::fcntl(leaseFd, F_SETLEASE, F_RDLCK) == 0 ? 'y' : 'n';
      [[maybe_unused]] const ssize_t wrote = ::write(ready[1], &held, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    ::close(told[1]);
    told_ = told[0];
    char held = 'n';
    held_ = ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~LeaseHolder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (told_ >= 0) ::close(told_);
  }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;

  bool held() const { return held_; }
  // True when the lease was broken within `seconds`.
  bool broken(double seconds) const { return byteComes(told_, seconds); }

 private:
  pid_t pid_ = -1;
  int told_ = -1;
  bool held_ = false;
};

// The most an open waits for a lease's holder here.
std::string leaseBreakTime() {
  std::string seconds = readFile("/proc/sys/fs/lease-break-time");
  while (!seconds.empty() && seconds.back() == '\n') seconds.pop_back();
  return seconds;
}

// A read lease on the MONO screen from an earlier run: the run's open waits for the holder to
// give it up, and then writes; --check, which may not open the file (that would start the
// break), finds the lease in the system's list, passes, and notes the wait.
TEST(CheckAgrees, UnderALeaseItPassesWithANoteAndLeavesTheLeaseAlone) {
  BRELLNX_SKIP_UNLESS(Feature::kLeases);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "scores.txt", "an older screen\r\n");
  const LeaseHolder holder(dir / "scores.txt");
  if (!holder.held()) GTEST_SKIP() << "the system refuses a lease on a file here";
  const ProgramResult checked = check(dir);
  EXPECT_EQ(checked.exitStatus, 0) << checked.err;
  EXPECT_EQ(lastLine(checked.err),
            "brellnx: note: 'scores.txt' has a lease on it that another program holds (a file "
            "server, say); a run waits there until the lease is given up, for at most " +
                leaseBreakTime() + " seconds, the system's lease-break time");
  EXPECT_FALSE(holder.broken(0.2)) << "--check broke the lease";
  const ProgramResult run = runProgram(dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(holder.broken(0)) << "the run met no lease";
  EXPECT_EQ(readFile(dir / "scores.txt"), readFile(goldenFixture("full") / "scores.txt"));
}

// A FIFO as the MONO screen, with a reader waiting for a writer: --check never opens it, so
// the reader is not handed an end of file, and the run after it writes the screen to that
// reader.
TEST(CheckAgrees, NeverOpensAFifoAndLeavesItsReaderWaiting) {
  BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("board.fifo", "scores.ans"));
  ASSERT_EQ(::mkfifo((dir / "board.fifo").c_str(), 0666), 0);
  const fs::path got = dir / "got";
  const pid_t reader = ::fork();
  if (reader == 0) {
    const int in = ::open((dir / "board.fifo").c_str(), O_RDONLY);
    const int out = ::open(got.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char block[4096];
    for (ssize_t size; (size = ::read(in, block, sizeof block)) > 0;) {
      if (::write(out, block, static_cast<std::size_t>(size)) != size) _exit(1);
    }
    _exit(0);
  }
  waitUntilBlockedIn(reader, SYS_openat);
  const ProgramResult checked = check(dir);
  EXPECT_EQ(checked.exitStatus, 0) << checked.err;
  EXPECT_EQ(lastLine(checked.err),
            "brellnx: note: 'board.fifo' is a FIFO; a run writes the screen into it, and waits "
            "there for a reader if there is none");
  EXPECT_EQ(::waitpid(reader, nullptr, WNOHANG), 0) << "--check handed the reader an end of file";
  const ProgramResult run = runProgram(dir.path());
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  int status = 0;
  ASSERT_EQ(::waitpid(reader, &status, 0), reader);
  EXPECT_EQ(readFile(got), readFile(goldenFixture("full") / "scores.txt"));
}

// Under a limit on open descriptors, --check holds what the run holds at each stage (the
// board directory's descriptor, which the run locks, among them), so at every limit both pass
// or both fail, with one line. With the standard three and the directory's, the first input
// is one too many.
TEST(CheckAgrees, FailsUnderALimitOfDescriptorsAsTheRunDoes) {
  BRELLNX_SKIP_UNLESS(Feature::kOpenFilesLimit);
  for (const long limit : {3, 4, 5, 6}) {
    SCOPED_TRACE("at most " + std::to_string(limit) + " descriptors");
    ScopedTempDir dir;
    copyFixture("full", dir);
    ProgramOptions options;
    options.openFilesLimit = limit;
    const ProgramResult checked = check(dir, options);
    const ProgramResult run = runProgram(dir.path(), options);
    EXPECT_EQ(checked.exitStatus, run.exitStatus)
        << "--check: " << checked.err << "run: " << run.err;
    if (run.exitStatus != 0) {
      EXPECT_EQ(lastLine(checked.err), lastLine(run.err));
    }
    if (limit == 4) {
      EXPECT_EQ(lastLine(run.err),
                "brellnx: cannot open 'brellnx.cfg': " + std::string(std::strerror(EMFILE)));
    }
  }
}

// Item 4 under the path of item 3: the run makes the MONO file "x", and then cannot make
// "x/y" past it; --check, which makes nothing, fails there with the run's own line.
TEST(CheckAgrees, FailsForAScreenPastTheOtherScreenWithTheRunsLine) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  const std::string separator = target().lacks(Feature::kWindowsPaths).empty() ? "\\" : "/";
  writeFile(dir / "brellnx.cfg", configWith("x", "x" + separator + "y"));
  const ProgramResult checked = check(dir);
  EXPECT_FALSE(fs::exists(dir / "x")) << "--check made the MONO file";
  const ProgramResult run = runProgram(dir.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_TRUE(lastLine(run.err).ends_with(" ('x' is a file)")) << run.err;
  EXPECT_EQ(checked.exitStatus, 1);
  EXPECT_EQ(lastLine(checked.err), lastLine(run.err));
}

// On Windows a \\.\ path that names a file on a volume is a path like any other, not a
// device: as item 3, brellnx.dat's is refused as the input by --check and the run alike; and
// such a path and a plain one to one file are warned of as one file.
TEST(CheckAgrees, TakesADevicePathToAFileOnAVolumeForThatFile) {
  BRELLNX_SKIP_UNLESS(Feature::kWindowsPaths);
  ScopedTempDir dir;
  copyFixture("full", dir);
  const std::string data = readFile(dir / "brellnx.dat");
  const std::string throughDevices = "\\\\.\\" + target().nativePath(dir.path().string());
  writeFile(dir / "brellnx.cfg", configWith(throughDevices + "\\brellnx.dat", "scores.ans"));
  const ProgramResult checked = check(dir);
  const ProgramResult run = runProgram(dir.path());
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(lastLine(run.err).find("the score file"), std::string::npos) << run.err;
  EXPECT_EQ(checked.exitStatus, 1);
  EXPECT_EQ(lastLine(checked.err), lastLine(run.err));
  EXPECT_EQ(readFile(dir / "brellnx.dat"), data);

  writeFile(dir / "brellnx.cfg", configWith(throughDevices + "\\scores.txt", "scores.txt"));
  const std::string shared =
      "brellnx: warning: brellnx.cfg: items 3 and 4 name the same file, 'scores.txt', which then "
      "holds only the ANSI screen, so callers of the plain screen get escape codes; give each "
      "screen a path of its own";
  for (const bool checking : {true, false}) {
    SCOPED_TRACE(checking ? "--check, before the file is there" : "the run");
    const ProgramResult result = checking ? check(dir) : runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.err.find(shared), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace brellnx::test
