// A resource limit that the system signals ends a run with its line, gives the terminal back
// and ends with status 1, on every target that can set the limit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/program.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// What a write past the file-size limit says: the file holds what the limit let in.
std::string fileTooLarge(const std::string& path, std::uintmax_t held) {
  return "brellnx: cannot write '" + path + "': " + target().reason(OtherFailure::kFileTooLarge) +
         " (the file now holds its first " + std::to_string(held) + " bytes and ends mid-screen)" +
         target().lineEnd();
}

// `ulimit -f 1` at a terminal: the MONO screen's write past the limit fails (SIGXFSZ would
// end the run silently), and the run says so, shows the cursor again and ends with status 1.
// The shell counts the limit in blocks of 512 or 1,024 bytes, so the file tells which.
TEST(Limits, AFileSizeLimitAtATerminalEndsTheRunWithItsLine) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  BRELLNX_SKIP_UNLESS(Feature::kFileSizeLimit);
  ScopedTempDir dir;
  copyFixture("full", dir);
  TmuxPane pane(80, 25, dir.path(), brellnxInAPane({.redirect = " 2>err", .setup = "ulimit -f 1"}));
  ASSERT_TRUE(waitUntilTheRunHasEnded(pane));
  const Screenshot shot = pane.capture();
  EXPECT_EQ(readFile(dir / "status"), target().paneStatus(Ending::kFailed));
  const std::uintmax_t held = fs::file_size(dir / "scores.txt");
  EXPECT_TRUE(held == 512 || held == 1024) << held;
  EXPECT_EQ(readFile(dir / "err"), fileTooLarge("scores.txt", held));
  EXPECT_TRUE(shot.cursorVisible) << "the terminal is given back";
  EXPECT_FALSE(fs::exists(dir / "scores.ans"));
}

// Not at a terminal, with standard output a file: the same line and status.
TEST(Limits, AFileSizeLimitEndsARedirectedRunWithItsLine) {
  BRELLNX_SKIP_UNLESS(Feature::kFileSizeLimit);
  ScopedTempDir dir;
  copyFixture("full", dir);
  ProgramOptions options;
  options.fileSizeLimit = 1024;
  const ProgramResult run = runProgram(dir.path(), options);
  EXPECT_EQ(run.signal, 0) << "ended by a signal";
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.err, fileTooLarge("scores.txt", 1024));
  EXPECT_EQ(fs::file_size(dir / "scores.txt"), 1024u);
}

// A run stuck on an endless input (brellnx.dat a link to /dev/zero, whose NUL bytes the reader
// drops) meets the soft limit of processor time: SIGXCPU, which by default would end it
// silently, makes the next block read give up with the run's line.
TEST(Limits, TheSoftLimitOfProcessorTimeEndsTheRunWithItsLine) {
  BRELLNX_SKIP_UNLESS(Feature::kProcessorTimeLimit);
  BRELLNX_SKIP_UNLESS(Feature::kSymbolicLinks);
  BRELLNX_SKIP_UNLESS(Feature::kDevicePaths);
  ScopedTempDir dir;
  copyFixture("full", dir);
  fs::remove(dir / "brellnx.dat");
  fs::create_symlink("/dev/zero", dir / "brellnx.dat");
  for (const bool checking : {false, true}) {
    SCOPED_TRACE(checking ? "--check" : "the run");
    ProgramOptions options;
    if (checking) options.arguments = {"--check"};
    options.processorSeconds = 1;
    options.deadlineSeconds = 30;
    const ProgramResult run = runProgram(dir.path(), options);
    EXPECT_EQ(run.signal, 0) << "ended by a signal";
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err,
              "brellnx: the run has used the processor time that its limit allows (ulimit -t, or "
              "LimitCPU= in a unit), and stopped" +
                  target().lineEnd());
  }
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

}  // namespace
}  // namespace brellnx::test
