// How signals end a run that waits, over the real binary, started as schedulers, service
// managers and nohup start it: with signals ignored or blocked, and with several stops at
// once. Each row's run waits to open brellnx.cfg, a FIFO that nobody writes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"
#include "support/screen_texts.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The mask of a /proc/PID/status line ("SigIgn:\t0000000000000001"), or 0.
unsigned long long statusMask(const std::string& status, const std::string& name) {
  const std::size_t at = status.find(name + ":");
  return at == std::string::npos ? 0
                                 : std::stoull(status.substr(at + name.size() + 1), nullptr, 16);
}

bool has(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1; }

// What a row's signals and settings start brellnx with is what a program started so sees.
TEST(Launcher, StartsAProgramWithTheSignalsIgnoredAndBlockedThatARowAsks) {
  ScopedTempDir dir;
  ProgramOptions options;
  options.program = {"/bin/cat", "/proc/self/status"};
  options.ignored = {SIGINT, SIGHUP};
  options.blocked = {SIGTERM};
  const std::string status = runProgram(dir.path(), options).out;
  const auto ignored = statusMask(status, "SigIgn");
  const auto blocked = statusMask(status, "SigBlk");
  EXPECT_TRUE(has(ignored, SIGINT) && has(ignored, SIGHUP)) << status;
  EXPECT_FALSE(has(ignored, SIGTERM));
  EXPECT_TRUE(has(blocked, SIGTERM)) << status;
  EXPECT_FALSE(has(blocked, SIGINT));
}

constexpr int kPause = 0;  // in a row's signals: a pause, in which an ignored signal is seen to be

struct StopRow {
  const char* name;
  std::vector<int> ignored;  // at start
  std::vector<int> blocked;  // at start
  // Sent once the run waits: in turn, while the run is stopped, so that all are pending before
  // it catches the first; or, where a pause stands among them, as they come.
  std::vector<int> signals;
  int endsBy;  // the signal that ends the run
  // Whether "*Break*" went to standard output; unset where it depends on when the run looks
  // for a stop while the system delivers the pending ones (the lower number first).
  std::optional<bool> breakShown;
};
void PrintTo(const StopRow& row, std::ostream* out) { *out << row.name; }

class Stops : public testing::TestWithParam<StopRow> {};

// Waits, for at most five seconds, until process `pid` is stopped.
void waitUntilStopped(pid_t pid) {
  for (int tries = 0; tries < 500; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t name = line.rfind(')');
    if (name != std::string::npos && line.compare(name + 1, 3, " T ") == 0) return;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

TEST_P(Stops, EndTheRunByTheStopThatCounts) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  const StopRow& row = GetParam();
  ScopedTempDir dir;
  copyFixture("full", dir);
  fs::remove(dir / "brellnx.cfg");
  ASSERT_EQ(mkfifo((dir / "brellnx.cfg").c_str(), 0600), 0);
  ProgramOptions options;
  options.ignored = row.ignored;
  options.blocked = row.blocked;
  options.deadlineSeconds = 10;
  options.whileRunning = [&](pid_t pid) {
    waitUntilBlockedIn(pid, SYS_openat);
    const bool together = std::ranges::find(row.signals, kPause) == row.signals.end();
    if (together) {
      kill(pid, SIGSTOP);
      waitUntilStopped(pid);
    }
    for (const int signal : row.signals) {
      if (signal == kPause) {
        std::this_thread::sleep_for(milliseconds(300));
      } else {
        kill(pid, signal);
      }
    }
    if (together) kill(pid, SIGCONT);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "a stop was lost";
  EXPECT_EQ(result.signal, row.endsBy) << "status " << result.exitStatus;
  if (row.breakShown) {
    EXPECT_EQ(result.out.find(kBreakText) != std::string::npos, *row.breakShown) << result.out;
  }
  EXPECT_EQ(result.out.find(kHitAnyKeyText), std::string::npos) << "nobody is there to press it";
  // An emulator says on standard error that the program dumped core.
  if (row.endsBy != SIGQUIT) {
    EXPECT_EQ(result.err, "");
  }
}

const StopRow kStops[] = {
    {"ABreakThatTheParentBlocked", {}, {SIGINT, SIGTERM}, {SIGINT}, SIGINT, true},
    {"ATerminateThatTheParentBlocked", {}, {SIGINT, SIGTERM}, {SIGTERM}, SIGTERM, false},
    {"AnIgnoredBreakStaysIgnored", {SIGINT}, {}, {SIGINT, kPause, SIGTERM}, SIGTERM, false},
    {"AnIgnoredHangUpStaysIgnoredAsUnderNohup",
     {SIGHUP},
     {},
     {SIGHUP, kPause, SIGINT},
     SIGINT,
     true},
    {"ATerminateBetweenTwoBreaksOutranksThem",
     {},
     {},
     {SIGINT, SIGTERM, SIGINT},
     SIGTERM,
     std::nullopt},
    {"ATerminateThenABreakEndByTheTerminate", {}, {}, {SIGTERM, SIGINT}, SIGTERM, std::nullopt},
    {"AHangUpThenATerminateEndByTheHangUp", {}, {}, {SIGHUP, SIGTERM}, SIGHUP, false},
    {"AQuitDumpsCore", {}, {}, {SIGQUIT}, SIGQUIT, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, Stops, testing::ValuesIn(kStops),
                         [](const testing::TestParamInfo<StopRow>& row) { return row.param.name; });

// A signal that the run's starter blocked, other than the stops, stays blocked while it runs:
// the run unblocks only the stops it handles and the tick.
TEST(Stops, SignalsBlockedAtStartOtherThanTheStopsStayBlocked) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  if (target().command().size() > 1) {
    GTEST_SKIP() << "under an emulator, /proc shows the emulator's own mask";
  }
  ScopedTempDir dir;
  copyFixture("full", dir);
  fs::remove(dir / "brellnx.cfg");
  ASSERT_EQ(mkfifo((dir / "brellnx.cfg").c_str(), 0600), 0);
  ProgramOptions options;
  options.blocked = {SIGUSR1, SIGINT};
  options.deadlineSeconds = 5;
  std::string status;
  options.whileRunning = [&](pid_t pid) {
    waitUntilBlockedIn(pid, SYS_openat);
    std::ifstream file("/proc/" + std::to_string(pid) + "/status");
    status.assign(std::istreambuf_iterator<char>(file), {});
    kill(pid, SIGINT);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  const auto blocked = statusMask(status, "SigBlk");
  EXPECT_TRUE(has(blocked, SIGUSR1)) << status;
  EXPECT_FALSE(has(blocked, SIGINT)) << status;
  EXPECT_EQ(result.signal, SIGINT);
}

// Standard error in a file, read while the program runs, until `text` is there; at most ten
// seconds.
bool waitForError(const fs::path& path, const std::string& text) {
  for (int tries = 0; tries < 1000; ++tries) {
    if (fs::exists(path) && readFile(path).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(milliseconds(10));  // between looks
  }
  return false;
}

// A signal blocked at start, other than the stops, is never delivered, however the run takes
// and gives back its stops: SIGUSR1, pending from before the start and sent again while the
// run waits for another's lock, would end it.
TEST(Stops, ASignalBlockedAtStartIsNeverDelivered) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  ScopedTempDir dir, capture;
  copyFixture("full", dir);
  std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  const fs::path err = capture / "err";
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(errFd, 0);
  ProgramOptions options;
  options.program = {"/bin/sh", "-c", "kill -USR1 $$ && exec \"$@\"", "sh"};
  for (const std::string& word : programCommand()) options.program.push_back(word);
  options.blocked = {SIGUSR1};
  options.error = errFd;
  options.deadlineSeconds = 20;
  options.whileRunning = [&](pid_t pid) {
    EXPECT_TRUE(waitForError(err, "waiting for the run in progress")) << readFile(err);
    kill(pid, SIGUSR1);
    held.reset();
  };
  const ProgramResult result = runProgram(dir.path(), options);
  close(errFd);
  EXPECT_EQ(result.signal, 0) << "SIGUSR1 was delivered";
  EXPECT_EQ(result.exitStatus, 0) << readFile(err);
  expectFixtureWritten("full", dir);
}

// Process 1 of a PID namespace (a container's entrypoint, unshare -pf) gets no default action
// for a signal that it raises: a terminate still ends the run, with the status a shell shows
// for it, 143.
TEST(Stops, AsProcessOneATerminateEndsTheRunWith143) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  if (target().command().size() > 1) {
    GTEST_SKIP() << "under an emulator, process 1 is the emulator, which acts on the signal "
                    "itself";
  }
  if (!fs::exists("/usr/bin/unshare") || std::system("unshare -pf true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "unshare -pf is refused here (not root, or no PID namespaces)";
  }
  ScopedTempDir dir, capture;
  copyFixture("full", dir);
  const auto before = directoryContents(dir.path());
  std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  const fs::path err = capture / "err";
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(errFd, 0);
  ProgramOptions options;
  // An older unshare (util-linux 2.36, Debian 11) starts its child with SIGINT, SIGQUIT and
  // SIGTERM ignored, which brellnx keeps as it found them; env gives them back their default.
  options.program = {"/usr/bin/unshare", "-pf", "/usr/bin/env", "--default-signal=INT,QUIT,TERM"};
  for (const std::string& word : programCommand()) options.program.push_back(word);
  options.error = errFd;
  options.deadlineSeconds = 10;
  options.whileRunning = [&](pid_t pid) {
    EXPECT_TRUE(waitForError(err, "waiting for the run in progress")) << readFile(err);
    // brellnx is unshare's one child, process 1 in the namespace.
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child = 0;
    ASSERT_TRUE(children >> child) << "unshare started no child";
    kill(child, SIGTERM);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  close(errFd);
  held.reset();
  EXPECT_FALSE(result.killedAtDeadline) << "the terminate did not end it";
  EXPECT_EQ(result.exitStatus, 143) << "signal " << result.signal;
  EXPECT_EQ(directoryContents(dir.path()), before);
}

// Ctrl-Z's handler leaves errno as it found it. The run is in a session of its own, with a
// terminal that is not its controlling one as standard output, so that each SIGTSTP is handled
// and stops nothing; they come without a pause while the run lists its directory for a missing
// brellnx.cfg, whose end is told by errno, and the letter-case hint is still given.
TEST(Stops, CtrlZsHandlerLeavesErrnoAsItFoundIt) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  BRELLNX_SKIP_UNLESS(Feature::kTerminalModes);
  ScopedTempDir dir;
  writeFile(dir / "BRELLNX.CFG", readFile(goldenFixture("full") / "brellnx.cfg"));
  writeFile(dir / "brellnx.dat", readFile(goldenFixture("full") / "brellnx.dat"));
  for (int n = 0; n < 20000; ++n) writeFile(dir / ("filler-" + std::to_string(n)), "");
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  ProgramOptions options;
  options.output = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(options.output, 0);
  options.deadlineSeconds = 20;
  // What the handlers give the terminal back is read as it comes, so that it never fills.
  std::atomic<bool> ended{false}, drawn{false};
  std::thread reader([&] {
    char block[4096];
    while (!ended) {
      pollfd ready = {terminal, POLLIN, 0};
      if (poll(&ready, 1, 20) <= 0) continue;
      if (read(terminal, block, sizeof block) <= 0) break;
      drawn = true;
    }
  });
  options.whileRunning = [&](pid_t pid) {
    // Only once the handler is in place: a SIGTSTP before it would stop the program. /proc
    // tells at once; under an emulator, whose own handlers /proc shows, the banner tells.
    const bool emulated = target().command().size() > 1;
    for (int tries = 0; tries < 10000 && !drawn; ++tries) {
      std::ifstream file("/proc/" + std::to_string(pid) + "/status");
      const std::string status(std::istreambuf_iterator<char>(file), {});
      if (!emulated && has(statusMask(status, "SigCgt"), SIGTSTP)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));  // between looks
    }
    for (;;) {
      siginfo_t info{};
      if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
      kill(pid, SIGTSTP);
      std::this_thread::sleep_for(std::chrono::microseconds(10));
    }
  };
  const ProgramResult result = runProgram(dir.path(), options);
  ended = true;
  reader.join();
  close(options.output);
  close(terminal);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find("'BRELLNX.CFG' is there, but letter case counts in names here"),
            std::string::npos)
      << result.err;
}

// A break that arrives after the run's last look for one and before the call that waits: the
// opening of brellnx.dat is delayed, and the break sent meanwhile. The run's tick ends the
// call that then waits, a FIFO that nobody writes.
TEST(Stops, ABreakJustBeforeACallThatWaitsEndsItAllTheSame) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  BRELLNX_SKIP_UNLESS(Feature::kPreload);
  ScopedTempDir dir;
  copyFixture("full", dir);
  fs::remove(dir / "brellnx.dat");
  ASSERT_EQ(mkfifo((dir / "brellnx.dat").c_str(), 0600), 0);
  ProgramOptions options;
  options.environment = target().delayingTheDataFile();
  options.deadlineSeconds = 5;
  options.whileRunning = [&](pid_t pid) {
    ASSERT_TRUE(waitForFile(dir / "delaying")) << "the opening was not delayed";
    kill(pid, SIGINT);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "the call that waited was not ended";
  EXPECT_EQ(result.signal, SIGINT) << "status " << result.exitStatus << ": " << result.err;
  EXPECT_NE(result.out.find(kBreakText), std::string::npos);
}

// An input that never makes the run wait, and never ends a line: each block read looks for a
// stop, so that the stop ends the run and a check promptly, by its own signal.
struct EndlessInput {
  const char* name;
  const char* file;  // the input it stands for
  bool sparse;       // a huge sparse file; otherwise a link to /dev/zero
};

struct EndlessRow {
  EndlessInput input;
  int signal;
  bool check;
};
void PrintTo(const EndlessRow& row, std::ostream* out) {
  *out << row.input.name << " " << strsignal(row.signal) << (row.check ? " --check" : "");
}

std::string stopName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Break";
    case SIGTERM:
      return "Terminate";
    default:
      return "HangUp";
  }
}

class StopsAtEveryBlock : public testing::TestWithParam<EndlessRow> {};

TEST_P(StopsAtEveryBlock, EndTheRunAndTheCheckPromptly) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  const EndlessRow& row = GetParam();
  if (!row.input.sparse) BRELLNX_SKIP_UNLESS(Feature::kSymbolicLinks);
  ScopedTempDir dir;
  copyFixture("full", dir);
  const fs::path input = dir / row.input.file;
  fs::remove(input);
  if (row.input.sparse) {
    std::ofstream{input};
    std::error_code error;
    fs::resize_file(input, std::uintmax_t{8} << 30, error);
    if (error) GTEST_SKIP() << "this file system holds no 8 GiB sparse file: " << error.message();
  } else {
    fs::create_symlink("/dev/zero", input);
  }
  ProgramOptions options;
  if (row.check) options.arguments = {"--check"};
  options.deadlineSeconds = 5;
  options.whileRunning = [&](pid_t pid) {
    std::this_thread::sleep_for(milliseconds(300));  // well into the endless reading
    kill(pid, row.signal);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "the stop was not answered";
  EXPECT_EQ(result.signal, row.signal) << "status " << result.exitStatus << ": " << result.err;
  EXPECT_EQ(result.err, "");
  // The run acted on the break itself, within a block: the escape shows nothing.
  if (row.signal == SIGINT && !row.check) {
    EXPECT_NE(result.out.find(kBreakText), std::string::npos) << result.out;
  }
}

const EndlessInput kEndlessInputs[] = {
    {"TheConfigurationOnDevZero", "brellnx.cfg", false},
    {"TheScoresOnDevZero", "brellnx.dat", false},
    {"AHugeSparseConfiguration", "brellnx.cfg", true},
    {"AHugeSparseScoreFile", "brellnx.dat", true},
};

std::vector<EndlessRow> endlessRows() {
  std::vector<EndlessRow> rows;
  for (const EndlessInput& input : kEndlessInputs) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      for (const bool check : {false, true}) rows.push_back({input, signal, check});
    }
  }
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, StopsAtEveryBlock, testing::ValuesIn(endlessRows()),
                         [](const testing::TestParamInfo<EndlessRow>& row) {
                           return std::string(row.param.input.name) + "By" +
                                  stopName(row.param.signal) + (row.param.check ? "InCheck" : "");
                         });

// A run stuck in a call that no signal ends (the opening of brellnx.dat, delayed for a minute,
// goes on after each signal): a second stop ends it at once, and the first alone within the
// escape's two seconds, by the stop that counts, with nothing shown.
struct StuckRow {
  const char* name;
  std::vector<int> signals;  // 300 ms apart
  int endsBy;
  double deadlineSeconds;  // after the last signal
};
void PrintTo(const StuckRow& row, std::ostream* out) { *out << row.name; }

class StopsOfAStuckRun : public testing::TestWithParam<StuckRow> {};

TEST_P(StopsOfAStuckRun, EndItAtOnceOrWithinTheEscapesTime) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  BRELLNX_SKIP_UNLESS(Feature::kPreload);
  const StuckRow& row = GetParam();
  ScopedTempDir dir;
  copyFixture("full", dir);
  ProgramOptions options;
  options.environment = target().delayingTheDataFile();
  options.environment.push_back("BRELLNX_DELAY_SECONDS=60");
  options.deadlineSeconds = row.deadlineSeconds;
  options.whileRunning = [&](pid_t pid) {
    ASSERT_TRUE(waitForFile(dir / "delaying")) << "the opening was not delayed";
    for (std::size_t i = 0; i < row.signals.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(milliseconds(300));
      kill(pid, row.signals[i]);
    }
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "the stuck run was not ended";
  EXPECT_EQ(result.signal, row.endsBy) << "status " << result.exitStatus << ": " << result.err;
  EXPECT_EQ(result.out.find(kBreakText), std::string::npos) << "the run never acted on it";
  EXPECT_FALSE(fs::exists(dir / "scores.txt"));
}

// A second stop's bound is short of the escape's two seconds, so that only the second stop can
// have ended the run; it ends within a few milliseconds.
const StuckRow kStuckRows[] = {
    {"ASecondBreakEndsItAtOnce", {SIGINT, SIGINT}, SIGINT, 1.2},
    {"ATerminateAfterABreakEndsItAtOnceByTheTerminate", {SIGINT, SIGTERM}, SIGTERM, 1.2},
    {"AHangUpAfterATerminateEndsItAtOnceByTheTerminate", {SIGTERM, SIGHUP}, SIGTERM, 1.2},
    {"ABreakAloneEndsItWithinTheEscapesTime", {SIGINT}, SIGINT, 5},
    {"AHangUpAloneEndsItWithinTheEscapesTime", {SIGHUP}, SIGHUP, 5},
};

INSTANTIATE_TEST_SUITE_P(Rows, StopsOfAStuckRun, testing::ValuesIn(kStuckRows),
                         [](const testing::TestParamInfo<StuckRow>& row) {
                           return row.param.name;
                         });

// Where a check waits when its stop comes.
enum class CheckWait {
  kForTheConfiguration,  // brellnx.cfg is a FIFO that nobody writes
  kForThePreview,        // standard output is a full pipe that nobody reads
  kForTheFailureLine,    // brellnx.dat is missing, and standard error a full pipe
};

struct CheckStopRow {
  const char* name;
  CheckWait wait;
  int signal;
};
void PrintTo(const CheckStopRow& row, std::ostream* out) { *out << row.name; }

class StopsOfACheck : public testing::TestWithParam<CheckStopRow> {};

// A stopped check says nothing of what a run would do: it ends by the stop, never by 0 or 1.
TEST_P(StopsOfACheck, EndItByTheStopWhereverItWaits) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  const CheckStopRow& row = GetParam();
  ScopedTempDir dir;
  copyFixture("full", dir);
  ProgramOptions options;
  options.arguments = {"--check"};
  options.deadlineSeconds = 5;
  int pipeFds[2] = {-1, -1};
  if (row.wait == CheckWait::kForTheConfiguration) {
    BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
    fs::remove(dir / "brellnx.cfg");
    ASSERT_EQ(mkfifo((dir / "brellnx.cfg").c_str(), 0600), 0);
  } else {
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    fillPipe(pipeFds[1]);
    if (row.wait == CheckWait::kForThePreview) {
      options.output = pipeFds[1];
    } else {
      fs::remove(dir / "brellnx.dat");
      options.error = pipeFds[1];
    }
  }
  options.whileRunning = [&](pid_t pid) {
    if (pipeFds[1] >= 0) {
      waitUntilBlockedOn(pid, pipeFds[1]);
    } else {
      waitUntilBlockedIn(pid, SYS_openat);
    }
    kill(pid, row.signal);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  for (const int fd : pipeFds) {
    if (fd >= 0) close(fd);
  }
  EXPECT_FALSE(result.killedAtDeadline) << "the stop was lost";
  EXPECT_EQ(result.signal, row.signal) << "status " << result.exitStatus << ": " << result.err;
}

const CheckStopRow kCheckStops[] = {
    {"ABreakWhileTheConfigurationWaits", CheckWait::kForTheConfiguration, SIGINT},
    {"ATerminateWhileTheConfigurationWaits", CheckWait::kForTheConfiguration, SIGTERM},
    {"ABreakWhileThePreviewWaits", CheckWait::kForThePreview, SIGINT},
    {"ATerminateWhileThePreviewWaits", CheckWait::kForThePreview, SIGTERM},
    {"ABreakWhileTheFailureLineWaits", CheckWait::kForTheFailureLine, SIGINT},
    {"ATerminateWhileTheFailureLineWaits", CheckWait::kForTheFailureLine, SIGTERM},
};

INSTANTIATE_TEST_SUITE_P(Rows, StopsOfACheck, testing::ValuesIn(kCheckStops),
                         [](const testing::TestParamInfo<CheckStopRow>& row) {
                           return row.param.name;
                         });

}  // namespace
}  // namespace brellnx::test
