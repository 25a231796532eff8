// One run at a time in a board directory, over the real binary: the test holds the lock that a
// run in progress holds, starts a run, and sees it wait, say so and then write whole screens;
// give up after 30 seconds, writing nothing; end at once by a stop; and --check go on without
// waiting. Last, README.md's script for a board's event, run twice at once beside a run by
// hand, read from README.md itself.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/faulty_mount.h"
#include "support/program.h"
#include "support/screen_texts.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

const std::string kOtherMono = "the MONO screen of the run in progress\r\n";
const std::string kOtherAnsi = "the ANSI screen of the run in progress\r\n";

// `text`, whose lines end in "\n", as the target ends the lines of standard error.
std::string withLineEnds(const std::string& text) {
  std::string lines;
  for (const char c : text) lines += c == '\n' ? target().lineEnd() : std::string(1, c);
  return lines;
}

std::string waitingLine(const fs::path& dir, const HeldRunLock& held) {
  return withLineEnds(withRunDirectory("brellnx: waiting for the run in progress in {dir}" +
                                           held.holderShown() + " to end, for at most 30 seconds\n",
                                       dir));
}
std::string waitingLine(const ScopedTempDir& dir, const HeldRunLock& held) {
  return waitingLine(dir.path(), held);
}

std::string gaveUpLine(const ScopedTempDir& dir, const HeldRunLock& held) {
  return withLineEnds(withRunDirectory("brellnx: another run" + held.holderShown() +
                                           " has held the directory {dir} for 30 seconds; this "
                                           "run gave up and wrote nothing\n",
                                       dir.path()));
}

// Waits until there is a file at `path` that holds `text`, for at most `seconds`.
bool waitForText(const fs::path& path, const std::string& text, double seconds = 20) {
  const auto deadline = steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!fs::exists(path) || readFile(path).find(text) == std::string::npos) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
  }
  return true;
}

// Standard error in a file that the test reads while the program runs.
class ErrorFile {
 public:
  ErrorFile()
      : path_(dir_ / "err"),
        fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd_ < 0) throw std::runtime_error("cannot make " + path_.string());
  }
  ~ErrorFile() { close(fd_); }
  ErrorFile(const ErrorFile&) = delete;
  ErrorFile& operator=(const ErrorFile&) = delete;

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  std::string text() const { return readFile(path_); }

 private:
  ScopedTempDir dir_;
  fs::path path_;
  int fd_;
};

// A board directory with the input files of "full", and the screens that the run in
// progress has written so far.
void makeBoard(const ScopedTempDir& dir) {
  copyFixture("full", dir);
  writeFile(dir / "scores.txt", kOtherMono);
  writeFile(dir / "scores.ans", kOtherAnsi);
}

void expectScreensOfTheRunInProgress(const ScopedTempDir& dir, const std::string& when) {
  EXPECT_EQ(readFile(dir / "scores.txt"), kOtherMono) << when;
  EXPECT_EQ(readFile(dir / "scores.ans"), kOtherAnsi) << when;
}

TEST(RunLock, ARunWaitsForTheRunInProgressSaysSoAndThenWritesWholeScreens) {
  ScopedTempDir dir;
  makeBoard(dir);
  std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  const std::string waiting = waitingLine(dir, *held);
  ErrorFile err;
  ProgramOptions options;
  options.error = err.fd();
  options.deadlineSeconds = 20;
  const auto start = steady_clock::now();
  options.whileRunning = [&](pid_t) {
    EXPECT_TRUE(waitForText(err.path(), waiting)) << err.text();
    EXPECT_GE(steady_clock::now() - start, std::chrono::seconds(1)) << "said before a second";
    expectScreensOfTheRunInProgress(dir, "while it waited");
    held.reset();
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << err.text();
  EXPECT_EQ(err.text(), waiting) << "said once, and nothing more";
  EXPECT_EQ(result.out, asLines(completeRunTexts())) << "the banner is drawn once it has its turn";
  expectFixtureWritten("full", dir);
}

// The only row that takes as long as the wait's bound.
TEST(RunLock, ARunGivesUpAfterThirtySecondsAndWritesNothing) {
  ScopedTempDir dir;
  makeBoard(dir);
  const auto before = directoryContents(dir.path());
  const std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  ProgramOptions options;  // within the default deadline, two minutes, however slow the start
  const auto start = steady_clock::now();
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_GE(steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_FALSE(result.killedAtDeadline) << "the wait has no bound";
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, waitingLine(dir, *held) + gaveUpLine(dir, *held));
  EXPECT_EQ(result.out, "") << "no banner";
  EXPECT_EQ(directoryContents(dir.path()), before);
}

class StopWhileWaiting : public testing::TestWithParam<int> {};

TEST_P(StopWhileWaiting, EndsTheRunAtOnceByThatSignal) {
  BRELLNX_SKIP_UNLESS(Feature::kStopSignals);
  const int signal = GetParam();
  ScopedTempDir dir;
  makeBoard(dir);
  const auto before = directoryContents(dir.path());
  const std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  const std::string waiting = waitingLine(dir, *held);
  ErrorFile err;
  ProgramOptions options;
  options.error = err.fd();
  options.deadlineSeconds = 5;  // the wait would go on for 29 seconds more
  options.whileRunning = [&](pid_t pid) {
    EXPECT_TRUE(waitForText(err.path(), waiting)) << err.text();
    kill(pid, signal);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "the stop did not end the wait";
  EXPECT_EQ(result.signal, signal) << "status " << result.exitStatus;
  EXPECT_EQ(err.text(), waiting);
  EXPECT_EQ(result.out, "") << "nothing was drawn, so no break is shown";
  EXPECT_EQ(directoryContents(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopWhileWaiting, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& row) {
                           return std::string(sigabbrev_np(row.param));
                         });

// The operator's break at the console or terminal, where every target has one.
TEST(RunLock, ABreakAtTheConsoleEndsTheWaitAtOnce) {
  if (!TmuxPane::available()) GTEST_SKIP() << "tmux is not installed";
  ScopedTempDir dir, capture;
  makeBoard(dir);
  const std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  const fs::path err = capture / "err";
  PaneRun run;
  run.redirect = " 2>" + shellQuote(err.string());
  TmuxPane pane(80, 25, dir.path(), brellnxInAPane(run));
  ASSERT_TRUE(waitForText(err, waitingLine(dir, *held))) << readFile(err);
  pane.sendKeys("C-c");
  EXPECT_TRUE(waitForText(dir / "status", target().paneStatus(Ending::kBreak), 5))
      << "the break did not end the wait";
  EXPECT_EQ(readFile(err), waitingLine(dir, *held));
  expectScreensOfTheRunInProgress(dir, "after the break");
}

TEST(RunLock, CheckNeitherTakesTheLockNorWaitsForIt) {
  ScopedTempDir dir;
  makeBoard(dir);
  const std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  ProgramOptions options;
  options.arguments = {"--check"};
  options.deadlineSeconds = 10;
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "--check waited for the lock";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err.find("waiting"), std::string::npos) << result.err;
  expectScreensOfTheRunInProgress(dir, "--check writes nothing");
}

// The processor time that process `pid` has used so far, or nullopt where /proc does not tell.
std::optional<std::chrono::duration<double>> processorTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return std::nullopt;
  // After the name in parentheses: the state, then fields 4 to 13, then utime and stime.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int skipped = 0; skipped < 11; ++skipped) fields >> field;
  long long user = 0, system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  return std::chrono::duration<double>(static_cast<double>(user + system) /
                                       static_cast<double>(sysconf(_SC_CLK_TCK)));
}

// Between its tries for the lock the wait sleeps: over half a second of waiting, it uses a
// small part of that in processor time, never all of it as a loop that spins would.
TEST(RunLock, TheWaitSleepsBetweenTries) {
  ScopedTempDir dir;
  makeBoard(dir);
  std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.path().string());
  ErrorFile err;
  ProgramOptions options;
  options.error = err.fd();
  options.deadlineSeconds = 20;
  std::optional<std::chrono::duration<double>> before, after;
  options.whileRunning = [&](pid_t pid) {
    EXPECT_TRUE(waitForText(err.path(), waitingLine(dir, *held))) << err.text();
    before = processorTime(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    after = processorTime(pid);
    held.reset();
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << err.text();
  if (!before || !after) GTEST_SKIP() << "/proc does not tell the program's processor time";
  EXPECT_LT(*after - *before, std::chrono::milliseconds(200)) << "the wait spins";
}

// A directory whose file system refuses its lock (ENOLCK, a network file system whose lock
// service is down): the run warns once and goes on at once, without trying again.
TEST(RunLock, ALockThatFailsIsWarnedOfOnceAndTheRunGoesOn) {
  BRELLNX_SKIP_UNLESS(Feature::kPreload);
  ScopedTempDir dir;
  copyFixture("full", dir);
  ProgramOptions options;
  options.environment = target().delayingTheDataFile();
  options.environment.push_back("BRELLNX_FLOCK_FAILS=1");
  options.deadlineSeconds = 10;
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_FALSE(result.killedAtDeadline) << "the lock was tried without end";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err,
            withLineEnds(withRunDirectory(
                "brellnx: warning: cannot lock {dir} so that runs there take turns: No locks "
                "available; this run goes on without the lock, and a run there at the same time "
                "can mix its screens with this one's\n",
                dir.path())));
  expectFixtureWritten("full", dir);
}

// Started with standard input closed where there is no /dev/null to fill it with (a mount
// namespace with an empty /dev), the run opens its directory, for the lock, on descriptor 0:
// a descriptor like any, and the lock is taken.
TEST(RunLock, TheLockIsTakenOnDescriptorZero) {
  BRELLNX_SKIP_UNLESS(Feature::kClosedStandardStreams);
  if (!fs::exists("/usr/bin/unshare") || std::system("unshare -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "unshare -m is refused here (not root, or no mount namespaces)";
  }
  ScopedTempDir dir;
  copyFixture("full", dir);
  ProgramOptions options;
  options.program = {
      "/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount -t tmpfs none /dev && exec \"$@\"", "sh"};
  for (const std::string& word : programCommand()) options.program.push_back(word);
  options.closed = {0};
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "") << "the lock was not taken";
  expectFixtureWritten("full", dir);
}

// The current directory is removed while another process holds its lock: the wait still says
// what it waits for, naming the directory as '.', and the run then fails for its inputs.
TEST(RunLock, ARemovedDirectoryIsWaitedForAsDot) {
  BRELLNX_SKIP_UNLESS(Feature::kRemovableDirectory);
  ScopedTempDir parent;
  const fs::path dir = parent / "board";
  fs::create_directory(dir);
  copyFixture("full", parent);
  for (const char* input : {"brellnx.cfg", "brellnx.dat"}) fs::rename(parent / input, dir / input);
  std::shared_ptr<HeldRunLock> held = target().holdRunLock(dir.string());
  const std::string waiting =
      withLineEnds("brellnx: waiting for the run in progress in '.'" + held->holderShown() +
                   " to end, for at most 30 seconds\n");
  ErrorFile err;
  ProgramOptions options;
  options.error = err.fd();
  options.deadlineSeconds = 20;
  options.whileRunning = [&](pid_t pid) {
    // Once the program is in the directory: it can then be removed under it.
    const fs::path cwd = "/proc/" + std::to_string(pid) + "/cwd";
    std::error_code unread;
    for (int tries = 0; tries < 500 && fs::read_symlink(cwd, unread) != dir; ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks
    }
    fs::remove_all(dir);
    EXPECT_TRUE(waitForText(err.path(), waiting)) << err.text();
    held.reset();
  };
  const ProgramResult result = runProgram(dir, options);
  EXPECT_FALSE(result.killedAtDeadline) << "looking up the directory's name did not end";
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(err.text(), waiting + withLineEnds("brellnx: cannot open 'brellnx.cfg' in the current "
                                               "directory: No such file or directory\n"));
}

// Other processes hold the locks of other directories on the same file system, before and
// after this one's is taken: the process named is the one that holds this directory's.
TEST(RunLock, TheHolderNamedIsTheOneThatHoldsThisLock) {
  BRELLNX_SKIP_UNLESS(Feature::kLiveLockHolders);
  ScopedTempDir parent;
  const fs::path dir = parent / "board";
  for (const char* name : {"before", "board", "after"}) fs::create_directory(parent / name);
  copyFixture("full", parent);
  for (const char* input : {"brellnx.cfg", "brellnx.dat"}) fs::rename(parent / input, dir / input);
  // A process of its own that takes the lock of directory `name` once told to, and holds it
  // until it is killed. All are started before any lock is taken, so that none shares one.
  struct Holder {
    pid_t pid;
    int go;
    int ready;
  };
  const auto start = [&](const char* name) {
    int go[2], ready[2];
    EXPECT_EQ(pipe(go), 0);
    EXPECT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      char byte = 0;
      if (read(go[0], &byte, 1) != 1) _exit(1);
      const auto lock = target().holdRunLock((parent / name).string());
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(go[0]);
    close(ready[1]);
    return Holder{pid, go[1], ready[0]};
  };
  const auto take = [](const Holder& holder) {
    char byte = 1;
    EXPECT_EQ(write(holder.go, &byte, 1), 1);
    EXPECT_EQ(read(holder.ready, &byte, 1), 1) << "a lock was not taken";
    close(holder.go);
    close(holder.ready);
  };
  const Holder holders[] = {start("before"), start("board"), start("after")};
  for (const Holder& holder : holders) take(holder);
  const pid_t board = holders[1].pid;
  const std::string waiting = withLineEnds(
      withRunDirectory("brellnx: waiting for the run in progress in {dir} (process " +
                           std::to_string(board) + ") to end, for at most 30 seconds\n",
                       dir));
  ErrorFile err;
  ProgramOptions options;
  options.error = err.fd();
  options.deadlineSeconds = 20;
  options.whileRunning = [&](pid_t) {
    EXPECT_TRUE(waitForText(err.path(), waiting)) << err.text();
    kill(board, SIGKILL);
  };
  const ProgramResult result = runProgram(dir, options);
  for (const Holder& holder : holders) {
    kill(holder.pid, SIGKILL);
    waitpid(holder.pid, nullptr, 0);
  }
  EXPECT_EQ(result.exitStatus, 0) << err.text();
  EXPECT_EQ(err.text(), waiting);
}

// The shell script between README.md's markers, without the four spaces that make it a code
// block there, with its directory and its brellnx replaced.
std::string readmeScript(const fs::path& dir) {
  std::ifstream readme(fs::path(BRELLNX_SOURCE_DIR) / "README.md");
  std::string script;
  bool inside = false;
  for (std::string line; std::getline(readme, line) && line != "<!-- shell script ends -->";) {
    if (inside && line.starts_with("    ")) script += line.substr(4) + "\n";
    inside = inside || line == "<!-- shell script begins -->";
  }
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"/srv/bbs/scores", shellQuote(dir.string())},
        {"/usr/bin/brellnx", programCommandLine()}}) {
    const std::size_t at = script.find(from);
    if (at == std::string::npos) throw std::runtime_error("README.md's script lacks " + from);
    script.replace(at, from.size(), to);
  }
  return script;
}

// A run by hand is in progress when the board's event starts the script, and the event
// starts it again while the first waits. The second waits for the whole of the first, so
// that neither moves the other's new screens, half written, over the old ones; and neither
// locks the directory itself, which would leave its own brellnx waiting.
TEST(RunLock, TheReadmeScriptRunTwiceAtOnceTakesTurnsAndMovesWholeScreens) {
  BRELLNX_SKIP_UNLESS(Feature::kShellScripts);
  ScopedTempDir dir, scripts;
  makeBoard(dir);
  writeFile(dir / "brellnx.cfg", configWith("scores.txt.new", "scores.ans.new"));
  writeFile(scripts / "event.sh", readmeScript(dir.path()));
  std::shared_ptr<HeldRunLock> byHand = target().holdRunLock(dir.path().string());
  const std::string waiting = waitingLine(dir, *byHand);
  ErrorFile firstErr, secondErr;
  ProgramOptions first, second;
  first.program = second.program = {"/bin/sh", (scripts / "event.sh").string()};
  first.error = firstErr.fd();
  second.error = secondErr.fd();
  ProgramResult secondResult;
  second.whileRunning = [&](pid_t) {
    // Time enough for the second's brellnx to say that it waits, had it started.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(secondErr.text(), "") << "the second script did not wait for the first";
    byHand.reset();
  };
  first.whileRunning = [&](pid_t) {
    EXPECT_TRUE(waitForText(firstErr.path(), waiting)) << firstErr.text();
    secondResult = runProgram(dir.path(), second);
  };
  const ProgramResult firstResult = runProgram(dir.path(), first);
  EXPECT_EQ(firstResult.exitStatus, 0) << firstErr.text();
  EXPECT_EQ(secondResult.exitStatus, 0) << secondErr.text();
  EXPECT_EQ(firstErr.text(), waiting);
  EXPECT_EQ(secondErr.text(), "");
  for (const char* screen : {"scores.txt", "scores.ans"}) {
    EXPECT_EQ(readFile(dir / screen), readFile(goldenFixture("full") / screen)) << screen;
  }
  EXPECT_EQ(listDirectory(dir.path()),
            (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.ans", "scores.lock",
                                      "scores.txt"}));
}

// --- Screens that two directories share ---
// Boards in a/ and b/ whose MONO screens are both ../shared/scores.txt: a run that writes a
// screen another run is writing waits for it, so that the screen is wholly one run's. The
// proof holds one run mid-screen on the suite's FUSE file system, whose writes wait until
// released: a delay that reaches every build, static and Wine alike.

const std::string kSharedMono = "../shared/scores.txt";

std::string screenWaitingLine(const std::string& screen, const std::string& path) {
  return withLineEnds("brellnx: waiting for the run in progress on " + screen + " '" + path +
                      "' to end, for at most 30 seconds\n");
}

// Fixture "full"'s brellnx.dat with the first team renamed, so that two boards' screens differ.
std::string otherData() {
  std::string data = readFile(goldenFixture("full") / "brellnx.dat");
  data.replace(0, data.find('\r'), "Other Team");
  return data;
}

// A board at `board` with fixture "full"'s configuration, the screens at `mono` and `ansi`,
// and `data` as its brellnx.dat.
void makeBoardAt(const fs::path& board, const std::string& mono, const std::string& ansi,
                 const std::string& data) {
  fs::create_directories(board);
  writeFile(board / "brellnx.cfg", configWith(mono, ansi));
  writeFile(board / "brellnx.dat", data);
}

// The MONO and ANSI screens that a run writes from `data`, made by a run of their own.
struct Screens {
  std::string mono, ansi;
};
Screens screensOf(const std::string& data) {
  ScopedTempDir scratch;
  makeBoardAt(scratch.path(), "scores.txt", "scores.ans", data);
  const ProgramResult result = runProgram(scratch.path());
  if (result.exitStatus != 0) throw std::runtime_error("a run for the screens: " + result.err);
  return {readFile(scratch / "scores.txt"), readFile(scratch / "scores.ans")};
}

TEST(ScreenTurns, ARunWaitsForAnotherDirectorysRunMidScreenAndCheckDoesNot) {
  ScopedTempDir dir;
  FaultyMount shared(FaultyMount::Fault::kStalledWrites, dir / "shared-backing", dir / "shared");
  if (!shared.whyNot().empty()) GTEST_SKIP() << shared.whyNot();
  const std::string fullData = readFile(goldenFixture("full") / "brellnx.dat");
  makeBoardAt(dir / "a", kSharedMono, "scores.ans", fullData);
  makeBoardAt(dir / "b", kSharedMono, "scores.ans", otherData());
  const Screens b = screensOf(otherData());
  const std::string waiting = screenWaitingLine("the MONO screen", kSharedMono);
  ErrorFile aErr, bErr;
  ProgramOptions first, second;
  first.error = aErr.fd();
  second.error = bErr.fd();
  first.deadlineSeconds = second.deadlineSeconds = 25;
  ProgramResult checked, secondResult;
  second.whileRunning = [&](pid_t) {
    EXPECT_TRUE(waitForText(bErr.path(), waiting)) << bErr.text();
    shared.release();
  };
  first.whileRunning = [&](pid_t) {
    ASSERT_TRUE(shared.waitUntilAWriteStalls()) << "no write waited";
    ProgramOptions check;
    check.arguments = {"--check"};
    check.deadlineSeconds = 10;
    checked = runProgram(dir / "b", check);
    secondResult = runProgram(dir / "b", second);
  };
  const ProgramResult firstResult = runProgram(dir / "a", first);
  EXPECT_EQ(firstResult.exitStatus, 0) << aErr.text();
  EXPECT_EQ(aErr.text(), "");
  EXPECT_EQ(secondResult.exitStatus, 0) << bErr.text();
  EXPECT_EQ(bErr.text(), waiting) << "said once, and nothing more";
  EXPECT_EQ(checked.exitStatus, 0) << checked.err;
  EXPECT_EQ(checked.err.find("waiting"), std::string::npos) << "--check waited: " << checked.err;
  EXPECT_EQ(readFile(dir / "shared-backing" / "scores.txt"), b.mono) << "not wholly b's";
  EXPECT_EQ(readFile(dir / "a" / "scores.ans"), readFile(goldenFixture("full") / "scores.ans"));
  EXPECT_EQ(readFile(dir / "b" / "scores.ans"), b.ansi);
}

// Boards whose screens are each other's: a/ writes x then y, b/ y then x. Held while each
// writes its first, each has one screen's lock; since a run holds one at a time, both go on
// once released, and each screen ends as the run that wrote it last left it.
TEST(ScreenTurns, TwoBoardsWithSwappedScreenPathsBothFinish) {
  ScopedTempDir dir;
  FaultyMount shared(FaultyMount::Fault::kStalledWrites, dir / "shared-backing", dir / "shared");
  if (!shared.whyNot().empty()) GTEST_SKIP() << shared.whyNot();
  const std::string fullData = readFile(goldenFixture("full") / "brellnx.dat");
  makeBoardAt(dir / "a", "../shared/x", "../shared/y", fullData);
  makeBoardAt(dir / "b", "../shared/y", "../shared/x", otherData());
  const Screens b = screensOf(otherData());
  ProgramOptions first, second;
  first.deadlineSeconds = second.deadlineSeconds = 25;
  ProgramResult secondResult;
  second.whileRunning = [&](pid_t) {
    EXPECT_TRUE(shared.waitUntilAWriteStalls()) << "b's first write did not wait";
    shared.release();
  };
  first.whileRunning = [&](pid_t) {
    ASSERT_TRUE(shared.waitUntilAWriteStalls()) << "a's first write did not wait";
    secondResult = runProgram(dir / "b", second);
  };
  const ProgramResult firstResult = runProgram(dir / "a", first);
  EXPECT_EQ(firstResult.exitStatus, 0) << firstResult.err;
  EXPECT_EQ(secondResult.exitStatus, 0) << secondResult.err;
  EXPECT_EQ(readFile(dir / "shared-backing" / "x"), b.ansi) << "b wrote x after a";
  EXPECT_EQ(readFile(dir / "shared-backing" / "y"), readFile(goldenFixture("full") / "scores.ans"))
      << "a wrote y after b";
}

// Runs started together in two directories, at most 20 pairs or 5 seconds: the shared screen
// is always wholly one run's.
TEST(ScreenTurns, RacingRunsInTwoDirectoriesLeaveTheSharedScreenWhollyOneRuns) {
  ScopedTempDir dir;
  const std::string fullData = readFile(goldenFixture("full") / "brellnx.dat");
  fs::create_directories(dir / "shared");
  makeBoardAt(dir / "a", kSharedMono, "scores.ans", fullData);
  makeBoardAt(dir / "b", kSharedMono, "scores.ans", otherData());
  const std::string aMono = readFile(goldenFixture("full") / "scores.txt");
  const std::string bMono = screensOf(otherData()).mono;
  const auto until = steady_clock::now() + std::chrono::seconds(5);
  for (int pair = 0; pair < 20 && steady_clock::now() < until; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    ProgramResult secondResult;
    ProgramOptions first;
    first.deadlineSeconds = 30;
    first.whileRunning = [&](pid_t) { secondResult = runProgram(dir / "b"); };
    const ProgramResult firstResult = runProgram(dir / "a", first);
    EXPECT_EQ(firstResult.exitStatus, 0) << firstResult.err;
    EXPECT_EQ(secondResult.exitStatus, 0) << secondResult.err;
    const std::string screen = readFile(dir / "shared" / "scores.txt");
    EXPECT_TRUE(screen == aMono || screen == bMono) << "a mixed screen:\n" << screen;
  }
}

// One path for both screens: the MONO screen's lock goes with its close, so the ANSI screen
// never waits for its own run.
TEST(ScreenTurns, TheSamePathForBothScreensNeverWaitsForItself) {
  ScopedTempDir dir;
  makeBoardAt(dir.path(), "same.txt", "same.txt", readFile(goldenFixture("full") / "brellnx.dat"));
  ProgramOptions options;
  options.deadlineSeconds = 10;
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err,
            withLineEnds("brellnx: warning: brellnx.cfg: items 3 and 4 name the same file, "
                         "'same.txt', which then holds only the ANSI screen, so callers of the "
                         "plain screen get escape codes; give each screen a path of its own\n"));
  EXPECT_EQ(readFile(dir / "same.txt"), readFile(goldenFixture("full") / "scores.ans"));
}

// The null device as the MONO screen of two boards at once, while this process holds a lock
// on all of /dev/null: a device is never locked, so neither run waits.
TEST(ScreenTurns, TheNullDeviceInTwoBoardsAtOnceIsNeverLocked) {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  struct flock all {};
  all.l_type = F_WRLCK;
  all.l_whence = SEEK_SET;
  EXPECT_EQ(fcntl(null, F_OFD_SETLK, &all), 0) << strerror(errno);
  const std::string data = readFile(goldenFixture("full") / "brellnx.dat");
  for (const std::string& path : target().nullDevicePaths()) {
    SCOPED_TRACE(path);
    ScopedTempDir dir;
    makeBoardAt(dir / "a", path, "scores.ans", data);
    makeBoardAt(dir / "b", path, "scores.ans", data);
    ProgramResult secondResult;
    ProgramOptions first;
    first.deadlineSeconds = 10;
    first.whileRunning = [&](pid_t) {
      ProgramOptions second;
      second.deadlineSeconds = 10;
      secondResult = runProgram(dir / "b", second);
    };
    const ProgramResult firstResult = runProgram(dir / "a", first);
    EXPECT_EQ(firstResult.exitStatus, 0) << firstResult.err;
    EXPECT_EQ(secondResult.exitStatus, 0) << secondResult.err;
    EXPECT_EQ(firstResult.err, "");
    EXPECT_EQ(secondResult.err, "");
  }
  close(null);
}

}  // namespace
}  // namespace brellnx::test
