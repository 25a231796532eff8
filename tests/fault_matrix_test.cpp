// Every way a run can end, over the real binary on every target: for each, the status, the
// one line on standard error, the progress messages shown, what the screen files hold, and
// that both input files are unchanged. A row that a target cannot have is skipped with the
// target's reason.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "support/faulty_mount.h"
#include "support/program.h"
#include "support/screen_texts.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::this_thread::sleep_for;

const fs::path kGolden = goldenFixture("full");
const std::string kMono = readFile(kGolden / "scores.txt");
const std::string kAnsi = readFile(kGolden / "scores.ans");
const std::string kData = readFile(kGolden / "brellnx.dat");

// What one row sets up; the row's arrange step fills it in.
struct RowSetup {
  ScopedTempDir dir;
  std::optional<std::string> config = configWith("scores.txt", "scores.ans");
  std::optional<std::string> data = kData;
  ProgramOptions options;
  fs::path monoFile = "scores.txt";  // in dir
  fs::path ansiFile = "scores.ans";
  std::function<std::optional<std::string>()> monoBytes;  // when the screen is no file
  std::function<std::optional<std::string>()> ansiBytes;
  std::function<std::string()> output;  // when stdout is not captured
  std::vector<std::function<void()>> cleanUp;
  std::string skipped;         // why the row cannot run here
  std::string expectedMono;    // what an unchanged MONO file holds
  std::shared_ptr<void> held;  // another program's hold on a file, for as long as the row runs

  // Skips the row when the target lacks `feature`.
  bool needs(Feature feature) {
    if (skipped.empty()) skipped = target().lacks(feature);
    return skipped.empty();
  }
};

void mountFullDisk(RowSetup& setup, const std::string& name) {
  fs::create_directory(setup.dir / name);
  const std::string disk = (setup.dir / name).string();
  if (mount("brellnx-test", disk.c_str(), "tmpfs", 0, "size=4k") != 0) {
    setup.skipped = std::string("cannot mount a tmpfs here: ") + strerror(errno);
    return;
  }
  setup.cleanUp.push_back([disk] { umount(disk.c_str()); });
  // One page of room, taken by a filler, so that no block of a screen fits.
  writeFile(setup.dir / name / "filler", std::string(4096, 'f'));
}

// Reads `fd` until the program has ended and nothing more comes, for at most ten seconds.
std::string drainUntilEnded(int fd, pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string bytes;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 200) > 0 && (ready.revents & POLLIN)) {
      char chunk[4096];
      const ssize_t n = read(fd, chunk, sizeof chunk);
      if (n > 0) {
        bytes.append(chunk, n);
        continue;
      }
      if (n == 0) return bytes;
    }
    siginfo_t info{};
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) {
      return bytes;
    }
  }
  return bytes;
}

// The break comes while the program sleeps in the system call `number`. A break that does
// not end it within the deadline fails the row.
void breakWhileBlockedIn(RowSetup& setup, long number, std::function<void()> first = {}) {
  setup.options.deadlineSeconds = 10;
  setup.options.whileRunning = [number, first](pid_t pid) {
    if (first) first();
    waitUntilBlockedIn(pid, number);
    kill(pid, SIGINT);
  };
}

// The break comes while the program waits to write into the pipe or terminal that `fd` of
// ours is open on. Told by the file, this works under Wine too, whose own calls come first.
void breakWhileWritingTo(RowSetup& setup, int fd) {
  setup.options.deadlineSeconds = 10;
  setup.options.whileRunning = [fd](pid_t pid) {
    waitUntilBlockedOn(pid, fd);
    kill(pid, SIGINT);
  };
}

// Waits until the program `pid` has ended, for at most five seconds, leaving it to be reaped.
void waitUntilEnded(pid_t pid) {
  for (int tries = 0; tries < 500; ++tries) {
    siginfo_t info{};
    if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) return;
    sleep_for(milliseconds(10));  // between looks
  }
}

// brellnx.cfg is a FIFO that nobody opens for writing: opening it waits.
void configWithoutWriter(RowSetup& setup) {
  if (!setup.needs(Feature::kBlockingFifos)) return;
  setup.config.reset();
  ASSERT_EQ(mkfifo((setup.dir / "brellnx.cfg").c_str(), 0600), 0);
  breakWhileBlockedIn(setup, SYS_openat);
}

// brellnx.dat is a FIFO whose writer stalls after line 1: the read of line 2 waits.
void dataStallingAfterLineOne(RowSetup& setup) {
  if (!setup.needs(Feature::kBlockingFifos)) return;
  setup.data.reset();
  const fs::path fifo = setup.dir / "brellnx.dat";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto writer = std::make_shared<int>(-1);
  breakWhileBlockedIn(setup, SYS_read, [fifo, writer] {
    *writer = openFifoForWriting(fifo);
    ASSERT_GE(*writer, 0) << "brellnx never opened brellnx.dat";
    const std::string line = kData.substr(0, kData.find("\r\n") + 2);
    ASSERT_EQ(write(*writer, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    for (int unread = 1, tries = 0; unread > 0 && tries < 500; ++tries) {
      ioctl(*writer, FIONREAD, &unread);
      sleep_for(milliseconds(10));  // between looks
    }
  });
  // Closed only once the program has ended, so that it never sees the end of the file.
  setup.cleanUp.push_back([writer] { close(*writer); });
}

// The MONO path is a FIFO that nobody opens for reading: opening it waits.
void monoWithoutReader(RowSetup& setup) {
  if (!setup.needs(Feature::kBlockingFifos)) return;
  setup.config = configWith("mono.fifo", "scores.ans");
  setup.monoFile = "mono.fifo";
  ASSERT_EQ(mkfifo((setup.dir / "mono.fifo").c_str(), 0600), 0);
  breakWhileBlockedIn(setup, SYS_openat);
}

// The ANSI path is a FIFO that is open for reading but full, and nobody reads it: the first
// block handed over waits.
void ansiIntoAFullPipe(RowSetup& setup) {
  if (!setup.needs(Feature::kBreakEndsABlockedWrite)) return;
  setup.config = configWith("scores.txt", "ansi.fifo");
  setup.ansiFile = "ansi.fifo";
  ASSERT_EQ(mkfifo((setup.dir / "ansi.fifo").c_str(), 0600), 0);
  const int fifo = open((setup.dir / "ansi.fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const std::size_t filler = fillPipe(fifo);
  breakWhileWritingTo(setup, fifo);
  setup.ansiBytes = [=] {
    fcntl(fifo, F_SETFL, O_NONBLOCK);
    std::string bytes;
    char chunk[4096];
    for (ssize_t n; (n = read(fifo, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
    return std::optional<std::string>(bytes.substr(filler));
  };
  setup.cleanUp.push_back([=] { close(fifo); });
}

// Standard output is a full pipe, so the banner's first text waits. The "*Break*" that follows
// goes out once the pipe is read.
void outputIntoAFullPipe(RowSetup& setup) {
  if (!setup.needs(Feature::kBreakEndsABlockedWrite)) return;
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const std::size_t filler = fillPipe(pipeFds[1]);
  setup.options.output = pipeFds[1];
  auto output = std::make_shared<std::string>();
  breakWhileWritingTo(setup, pipeFds[1]);
  const auto sendBreak = setup.options.whileRunning;
  setup.options.whileRunning = [=](pid_t pid) {
    sendBreak(pid);
    waitUntilEnded(pid);  // with nothing read: it gives up every write that waits there
    close(pipeFds[1]);
    *output = drainUntilEnded(pipeFds[0], pid).substr(filler);
    close(pipeFds[0]);
  };
  setup.output = [=] { return *output; };
}

// The MONO screen goes to a pseudo-terminal whose buffer is full, so that the first block
// handed over waits, as at a terminal whose output is stopped.
void monoIntoAFullTerminal(RowSetup& setup) {
  if (!setup.needs(Feature::kDevicePaths)) return;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    setup.skipped = std::string("no pseudo-terminal here: ") + strerror(errno);
    return;
  }
  grantpt(master);
  unlockpt(master);
  const std::string slavePath = ptsname(master);
  const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  const std::size_t filler = fillPipe(slave);
  setup.config = configWith(slavePath, "scores.ans");
  auto written = std::make_shared<std::string>();
  breakWhileWritingTo(setup, slave);
  const auto sendBreak = setup.options.whileRunning;
  setup.options.whileRunning = [=](pid_t pid) {
    sendBreak(pid);
    waitUntilEnded(pid);  // with nothing read: it gives up every write that waits there
    *written = drainUntilEnded(master, pid).substr(filler);
  };
  setup.monoBytes = [=] { return std::optional<std::string>(*written); };
  setup.cleanUp.push_back([=] {
    close(slave);
    close(master);
  });
}

// The MONO path names a Windows named pipe that another program serves and never reads: the
// screen's first block waits there, as at a board's own program that has stopped reading.
void monoIntoAnUnreadNamedPipe(RowSetup& setup) {
  if (!setup.needs(Feature::kWindowsNamedPipes)) return;
  const std::shared_ptr<UnreadPipe> pipe = target().serveUnreadPipe(setup.dir.path().string());
  setup.config = configWith(pipe->path(), "scores.ans");
  setup.options.deadlineSeconds = 10;
  setup.options.whileRunning = [pipe](pid_t pid) {
    ASSERT_TRUE(pipe->waitUntilAWriteWaits()) << "brellnx never wrote into " << pipe->path();
    kill(pid, SIGINT);
  };
  setup.monoBytes = [pipe] { return std::optional<std::string>(pipe->received()); };
}

// A FUSE file system with `fault` at "fuse" in the row's directory, showing what "backing"
// holds, until the row ends; null, and the row skipped, where there is none.
FaultyMount* mountFaulty(RowSetup& setup, FaultyMount::Fault fault) {
  auto mount = std::make_shared<FaultyMount>(fault, setup.dir / "backing", setup.dir / "fuse");
  setup.held = mount;
  if (!mount->whyNot().empty()) setup.skipped = mount->whyNot();
  return setup.skipped.empty() ? mount.get() : nullptr;
}

// The MONO screen on a FUSE mount whose flush fails at the close, as a network file system's
// does when its server has gone: what was written is there, and the close is the failure.
void monoWhoseCloseFails(RowSetup& setup) {
  if (!setup.needs(Feature::kFlushErrorsReported)) return;
  if (!mountFaulty(setup, FaultyMount::Fault::kFlushFails)) return;
  setup.config = configWith("fuse/scores.txt", "scores.ans");
  setup.monoFile = "backing/scores.txt";
}

// The same, with a terminate that arrives while the close waits for the flush: the close's
// failure is what ends the run, as it would without the stop.
void monoWhoseCloseFailsDuringAStop(RowSetup& setup) {
  if (!setup.needs(Feature::kFlushErrorsReported) || !setup.needs(Feature::kStopSignals)) return;
  FaultyMount* mount = mountFaulty(setup, FaultyMount::Fault::kSlowFailingFlush);
  if (!mount) return;
  setup.config = configWith("fuse/scores.txt", "scores.ans");
  setup.monoFile = "backing/scores.txt";
  setup.options.deadlineSeconds = 10;
  setup.options.whileRunning = [mount](pid_t pid) {
    ASSERT_TRUE(mount->waitUntilAReadStalls()) << "the close never waited";
    kill(pid, SIGTERM);
    // Well within the escape's two seconds; nothing that the run does shows when the stop has
    // reached it, so this is a moment, not a wait for a sign.
    sleep_for(milliseconds(300));
    mount->release();
  };
}

// The MONO screen alone on a FUSE mount with `fault`, where a longer, older screen is.
void monoOnAFaultyMount(RowSetup& setup, FaultyMount::Fault fault) {
  if (!mountFaulty(setup, fault)) return;
  setup.config = configWith("fuse/scores.txt", "scores.ans");
  setup.monoFile = "backing/scores.txt";
  setup.expectedMono = std::string(3000, 'o') + "\r\n";
  writeFile(setup.dir / setup.monoFile, setup.expectedMono);
}

// Both screens on a FUSE mount whose every write takes half of what it is asked.
void screensInShortWrites(RowSetup& setup) {
  if (!mountFaulty(setup, FaultyMount::Fault::kShortWrites)) return;
  setup.config = configWith("fuse/scores.txt", "fuse/scores.ans");
  setup.monoFile = "backing/scores.txt";
  setup.ansiFile = "backing/scores.ans";
}

// Both screens through standard output's own file (brellnx >> fuse/out.txt), named by `path`,
// on a FUSE mount with room for 1,024 bytes: the banner lines fit, the MONO screen does not.
void screensThroughStandardOutputOnAFullDisk(RowSetup& setup, const std::string& path) {
  if (path.starts_with("/dev/") && !setup.needs(Feature::kDevicePaths)) return;
  if (!mountFaulty(setup, FaultyMount::Fault::kRoomFor1K)) return;
  setup.config = configWith(path, path);
  const int out = open((setup.dir / "fuse" / "out.txt").c_str(),
                       O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(out, 0);
  setup.options.output = out;
  setup.output = [file = setup.dir / "backing" / "out.txt"] { return readFile(file); };
  setup.cleanUp.push_back([out] { close(out); });
}

// brellnx.dat, through a symbolic link, is on a FUSE mount whose reads wait until released:
// the break comes while the first one waits. A deaf file system answers only once released,
// a moment after the break.
void dataOnAStalledMount(RowSetup& setup, FaultyMount::Fault fault) {
  if (!setup.needs(Feature::kBreakInAStalledRead)) return;
  FaultyMount* mount = mountFaulty(setup, fault);
  if (!mount) return;
  setup.data.reset();
  writeFile(setup.dir / "backing" / "brellnx.dat", kData);
  fs::create_symlink("fuse/brellnx.dat", setup.dir / "brellnx.dat");
  const bool deaf = fault == FaultyMount::Fault::kDeafStalledReads;
  setup.options.deadlineSeconds = 10;
  setup.options.whileRunning = [mount, deaf](pid_t pid) {
    ASSERT_TRUE(mount->waitUntilAReadStalls()) << "brellnx never read brellnx.dat";
    kill(pid, SIGINT);
    if (!deaf) return;
    // The release comes after the break, with the read still waiting; nothing that the run
    // does shows when the break has reached it, so this is a moment, not a wait for a sign.
    sleep_for(milliseconds(300));
    mount->release();
  };
}

// What a screen file holds afterwards.
struct Holds {
  enum Kind { kAbsent, kComplete, kBytes, kUnchanged } kind;
  std::size_t bytes = 0;  // for kBytes: the first this many bytes of the screen
};
const Holds kAbsent = {Holds::kAbsent};
const Holds kComplete = {Holds::kComplete};
const Holds kUnchanged = {Holds::kUnchanged};  // as the row's setup left it
Holds firstBytes(std::size_t n) { return {Holds::kBytes, n}; }

constexpr int kByBreak = -1;

// What standard error says: one line, or nothing.
struct Said {
  std::string text;  // after "brellnx: " and before the system's reason; {dir}: the run's
  std::variant<std::monostate, SystemFailure, OtherFailure> reason = {};
  std::string after = {};  // after the reason

  // The line of a run in `dir`.
  std::string line(const fs::path& dir) const {
    if (text.empty()) return "";
    std::string why;
    if (const auto* failure = std::get_if<SystemFailure>(&reason)) why = target().reason(*failure);
    if (const auto* failure = std::get_if<OtherFailure>(&reason)) why = target().reason(*failure);
    return "brellnx: " + withRunDirectory(text, dir) + why + after + target().lineEnd();
  }
};
const Said kNothing = {};

struct Row {
  const char* name;  // as a test's name
  std::function<void(RowSetup&)> arrange;
  int status;  // or kByBreak
  Said error;
  int messages;  // progress messages shown: 0, 1 (MONO) or 2 (both)
  Holds mono;
  Holds ansi;
  bool banner = true;  // whether the banner was shown
  // For a break: whether "*Break*" was shown. A notice that cannot be written gives up for the
  // break it tells of.
  bool breakShown = true;
};

// The MONO screen exists and a run may not write it.
void monoRefused(RowSetup& s) {
  if (!s.needs(Feature::kRefusingModes)) return;
  chmod(s.dir.path().c_str(), 0777);
  writeFile(s.dir / "scores.txt", "an older screen\r\n");
  chmod((s.dir / "scores.txt").c_str(), 0444);
  s.options.asOrdinaryUser = target().lacks(Feature::kOrdinaryUser).empty();
  s.expectedMono = "an older screen\r\n";
}

// Another program holds the MONO screen open, sharing it for reading only, as a board may
// while it shows it to a caller.
void monoHeldOpen(RowSetup& s) {
  if (!s.needs(Feature::kShareModes)) return;
  writeFile(s.dir / "scores.txt", "an older screen\r\n");
  s.expectedMono = "an older screen\r\n";
  s.held = target().holdOpen(s.dir.path().string(), "scores.txt");
}

const std::vector<Row> kRows = {
    {.name = "Complete",
     .arrange = [](RowSetup&) {},
     .status = 0,
     .error = kNothing,
     .messages = 2,
     .mono = kComplete,
     .ansi = kComplete},
    {.name = "ExistingLongerScreensReplaced",
     .arrange =
         [](RowSetup& s) {
           writeFile(s.dir / "scores.txt", std::string(9000, 'o'));
           writeFile(s.dir / "scores.ans", std::string(9000, 'o'));
         },
     .status = 0,
     .error = kNothing,
     .messages = 2,
     .mono = kComplete,
     .ansi = kComplete},
    {.name = "NoConfiguration",
     .arrange = [](RowSetup& s) { s.config.reset(); },
     .status = 1,
     .error = {"cannot open 'brellnx.cfg' in {dir}: ", SystemFailure::kNoSuchFile},
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "FourItems",
     .arrange = [](RowSetup& s) { s.config = "b\r\ns\r\nscores.txt\r\nscores.ans\r\n"; },
     .status = 1,
     .error =
         {"brellnx.cfg holds 4 items; five are needed: the board's name, a spare item, the MONO "
          "screen's path, the ANSI screen's path and the \"Scores from\" text"},
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "ConfigurationADirectory",
     .arrange =
         [](RowSetup& s) {
           s.config.reset();
           fs::create_directory(s.dir / "brellnx.cfg");
         },
     .status = 1,
     .error = {"cannot open 'brellnx.cfg': ", SystemFailure::kIsADirectory},
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "NoData",
     .arrange = [](RowSetup& s) { s.data.reset(); },
     .status = 1,
     .error = {"cannot open 'brellnx.dat' in {dir}: ", SystemFailure::kNoSuchFile},
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "EmptyData",
     .arrange = [](RowSetup& s) { s.data = ""; },
     .status = 1,
     .error = {"brellnx.dat: the file is empty"},
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "MonoRefused",
     .arrange = monoRefused,
     .status = 1,
     .error = {"cannot open 'scores.txt' for writing: ", SystemFailure::kAccessDenied},
     .messages = 1,
     .mono = kUnchanged,
     .ansi = kAbsent},
    {.name = "MonoHeldOpenByAnotherProgram",
     .arrange = monoHeldOpen,
     .status = 1,
     .error = {"cannot open 'scores.txt' for writing: ", OtherFailure::kSharingViolation},
     .messages = 1,
     .mono = kUnchanged,
     .ansi = kAbsent},
    {.name = "MonoInAMissingDirectory",
     .arrange =
         [](RowSetup& s) {
           s.config = configWith("nowhere/scores.txt", "scores.ans");
           s.monoFile = "nowhere/scores.txt";
         },
     .status = 1,
     .error = {"cannot create 'nowhere/scores.txt': ", SystemFailure::kNoSuchDirectory,
               " (there is no directory 'nowhere')"},
     .messages = 1,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "MonoADirectory",
     .arrange =
         [](RowSetup& s) {
           s.config = configWith("taken", "scores.ans");
           fs::create_directory(s.dir / "taken");
           s.monoFile = "taken/scores.txt";
         },
     .status = 1,
     .error = {"cannot open 'taken' for writing: ", SystemFailure::kIsADirectory},
     .messages = 1,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "MonoPathEmpty",
     .arrange = [](RowSetup& s) { s.config = configWith("", "scores.ans"); },
     .status = 1,
     .error =
         {"brellnx.cfg: item 3, the MONO screen's path, is empty; give the path of the file to "
          "write it to"},
     .messages = 1,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "MonoADosDeviceName",
     .arrange =
         [](RowSetup& s) {
           s.config = configWith("LPT1:", "scores.ans");
           s.monoFile = "LPT1:";
         },
     .status = 1,
     .error = {"cannot create 'LPT1:': names a DOS device, which is not here"},
     .messages = 1,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "MonoPastAFileSizeLimit",
     .arrange =
         [](RowSetup& s) {
           if (s.needs(Feature::kFileSizeLimit)) s.options.fileSizeLimit = 700;
         },
     .status = 1,
     .error = {"cannot write 'scores.txt': ", OtherFailure::kFileTooLarge,
               " (the file now holds its first 700 bytes and ends mid-screen)"},
     .messages = 1,
     .mono = firstBytes(700),
     .ansi = kAbsent},
    {.name = "MonoOnAFullDisk",
     .arrange =
         [](RowSetup& s) {
           mountFullDisk(s, "disk");
           s.config = configWith("disk/scores.txt", "scores.ans");
           s.monoFile = "disk/scores.txt";
         },
     .status = 1,
     .error = {"cannot write 'disk/scores.txt': ", SystemFailure::kDiskFull,
               " (the file is now empty)"},
     .messages = 1,
     .mono = firstBytes(0),
     .ansi = kAbsent},
    {.name = "AnsiInAMissingDirectory",
     .arrange =
         [](RowSetup& s) {
           s.config = configWith("scores.txt", "nowhere/scores.ans");
           s.ansiFile = "nowhere/scores.ans";
         },
     .status = 1,
     .error = {"cannot create 'nowhere/scores.ans': ", SystemFailure::kNoSuchDirectory,
               " (there is no directory 'nowhere')"},
     .messages = 2,
     .mono = kComplete,
     .ansi = kAbsent},
    {.name = "AnsiADirectory",
     .arrange =
         [](RowSetup& s) {
           s.config = configWith("scores.txt", "taken");
           fs::create_directory(s.dir / "taken");
           s.ansiFile = "taken/scores.ans";
         },
     .status = 1,
     .error = {"cannot open 'taken' for writing: ", SystemFailure::kIsADirectory},
     .messages = 2,
     .mono = kComplete,
     .ansi = kAbsent},
    {.name = "AnsiPathEmpty",
     .arrange = [](RowSetup& s) { s.config = configWith("scores.txt", ""); },
     .status = 1,
     .error =
         {"brellnx.cfg: item 4, the ANSI screen's path, is empty; give the path of the file to "
          "write it to"},
     .messages = 2,
     .mono = kComplete,
     .ansi = kAbsent},
    {.name = "AnsiPastAFileSizeLimit",
     .arrange =
         [](RowSetup& s) {
           if (s.needs(Feature::kFileSizeLimit)) s.options.fileSizeLimit = 1200;
         },
     .status = 1,
     .error = {"cannot write 'scores.ans': ", OtherFailure::kFileTooLarge,
               " (the file now holds its first 1200 bytes and ends mid-screen)"},
     .messages = 2,
     .mono = kComplete,
     .ansi = firstBytes(1200)},
    {.name = "AnsiOnAFullDisk",
     .arrange =
         [](RowSetup& s) {
           mountFullDisk(s, "disk");
           s.config = configWith("scores.txt", "disk/scores.ans");
           s.ansiFile = "disk/scores.ans";
         },
     .status = 1,
     .error = {"cannot write 'disk/scores.ans': ", SystemFailure::kDiskFull,
               " (the file is now empty)"},
     .messages = 2,
     .mono = kComplete,
     .ansi = firstBytes(0)},
    // A break while the run waits ends the call that waits, and the run with it.
    {.name = "BreakWhileTheConfigurationHasNoWriter",
     .arrange = configWithoutWriter,
     .status = kByBreak,
     .error = kNothing,
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "BreakWhileTheDataStallsAfterLineOne",
     .arrange = dataStallingAfterLineOne,
     .status = kByBreak,
     .error = kNothing,
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "BreakWhileTheMonoFifoHasNoReader",
     .arrange = monoWithoutReader,
     .status = kByBreak,
     .error = kNothing,
     .messages = 1,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "BreakWhileTheAnsiPipeIsFull",
     .arrange = ansiIntoAFullPipe,
     .status = kByBreak,
     .error = kNothing,
     .messages = 2,
     .mono = kComplete,
     .ansi = firstBytes(0)},
    {.name = "BreakWhileTheMonoTerminalIsFull",
     .arrange = monoIntoAFullTerminal,
     .status = kByBreak,
     .error = kNothing,
     .messages = 1,
     .mono = firstBytes(0),
     .ansi = kAbsent},
    {.name = "BreakWhileTheMonoNamedPipeIsUnread",
     .arrange = monoIntoAnUnreadNamedPipe,
     .status = kByBreak,
     .error = kNothing,
     .messages = 1,
     .mono = firstBytes(0),
     .ansi = kAbsent},
    {.name = "BreakWhileStandardOutputIsFull",
     .arrange = outputIntoAFullPipe,
     .status = kByBreak,
     .error = kNothing,
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent,
     .banner = false,
     .breakShown = false},
    {.name = "MonoOnAFileSystemWhoseCloseFails",
     .arrange = monoWhoseCloseFails,
     .status = 1,
     .error = {"cannot close 'fuse/scores.txt': ", OtherFailure::kInputOutputError},
     .messages = 1,
     .mono = kComplete,
     .ansi = kAbsent},
    {.name = "ScreensOnAFileSystemThatTakesHalfOfEachWrite",
     .arrange = screensInShortWrites,
     .status = 0,
     .error = kNothing,
     .messages = 2,
     .mono = kComplete,
     .ansi = kComplete},
    // Room for two of the writer's blocks: the rest finds none, and the file says what it holds.
    {.name = "MonoOnAFileSystemWithRoomFor1K",
     .arrange = [](RowSetup& s) { monoOnAFaultyMount(s, FaultyMount::Fault::kRoomFor1K); },
     .status = 1,
     .error = {"cannot write 'fuse/scores.txt': ", SystemFailure::kDiskFull,
               " (the file now holds its first 1024 bytes and ends mid-screen)"},
     .messages = 1,
     .mono = firstBytes(1024),
     .ansi = kAbsent},
    // A write that takes nothing is no room left, never a write to try again.
    {.name = "MonoOnAFileSystemWhoseWritesTakeNothing",
     .arrange =
         [](RowSetup& s) {
           if (s.needs(Feature::kEmptyWritesReturned)) {
             monoOnAFaultyMount(s, FaultyMount::Fault::kZeroWrites);
           }
         },
     .status = 1,
     .error = {"cannot write 'fuse/scores.txt': ", SystemFailure::kDiskFull,
               " (the file is now empty)"},
     .messages = 1,
     .mono = firstBytes(0),
     .ansi = kAbsent},
    // The cut comes before the first byte is written: the older screen stays whole, with no
    // new head on its old tail.
    {.name = "MonoOnAFileSystemWhoseCutsFail",
     .arrange =
         [](RowSetup& s) {
           if (s.needs(Feature::kCutErrorsReported)) {
             monoOnAFaultyMount(s, FaultyMount::Fault::kCutsFail);
           }
         },
     .status = 1,
     .error = {"cannot cut 'fuse/scores.txt': ", OtherFailure::kInputOutputError},
     .messages = 1,
     .mono = kUnchanged,
     .ansi = kAbsent},
    {.name = "BothScreensThroughStandardOutputOnAFullDisk",
     .arrange = [](RowSetup& s) { screensThroughStandardOutputOnAFullDisk(s, "/dev/stdout"); },
     .status = 1,
     .error = {"cannot write '/dev/stdout': ", SystemFailure::kDiskFull},
     .messages = 1,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "BothScreensThroughStandardOutputByItsNameOnAFullDisk",
     .arrange = [](RowSetup& s) { screensThroughStandardOutputOnAFullDisk(s, "fuse/out.txt"); },
     .status = 1,
     .error = {"cannot write 'fuse/out.txt': ", SystemFailure::kDiskFull},
     .messages = 1,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "BreakWhileAReadStallsOnAFuseMount",
     .arrange = [](RowSetup& s) { dataOnAStalledMount(s, FaultyMount::Fault::kStalledReads); },
     .status = kByBreak,
     .error = kNothing,
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    // The system cannot end the read: the break is seen once the read has ended.
    {.name = "BreakWhileAReadStallsOnAFuseMountThatIgnoresIt",
     .arrange = [](RowSetup& s) { dataOnAStalledMount(s, FaultyMount::Fault::kDeafStalledReads); },
     .status = kByBreak,
     .error = kNothing,
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent},
    {.name = "StandardOutputAPipeNobodyReads",
     .arrange =
         [](RowSetup& s) {
           int pipeFds[2];
           ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
           close(pipeFds[0]);
           s.options.output = pipeFds[1];
           s.output = [] { return std::string(); };
           s.cleanUp.push_back([=] { close(pipeFds[1]); });
         },
     .status = 1,
     .error = {"cannot write to standard output: ", OtherFailure::kBrokenPipe},
     .messages = 0,
     .mono = kAbsent,
     .ansi = kAbsent,
     .banner = false},
};

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

void expectHolds(const std::optional<std::string>& bytes, const Holds& holds,
                 const std::string& screen, const std::string& before, const std::string& what) {
  switch (holds.kind) {
    case Holds::kUnchanged:
      EXPECT_EQ(bytes, before) << what << " changed";
      break;
    case Holds::kAbsent:
      EXPECT_FALSE(bytes.has_value()) << what << " exists";
      break;
    case Holds::kComplete:
      EXPECT_EQ(bytes, screen) << what << " is not the complete screen";
      break;
    case Holds::kBytes:
      EXPECT_EQ(bytes, screen.substr(0, holds.bytes)) << what;
      break;
  }
}

std::optional<std::string> contents(const fs::path& path) {
  if (!fs::is_regular_file(path)) return std::nullopt;
  return readFile(path);
}

// Names the row in GoogleTest's messages.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class FaultMatrix : public testing::TestWithParam<Row> {};

TEST_P(FaultMatrix, EveryEndLeavesTheFilesAsItShould) {
  const Row& row = GetParam();
  RowSetup setup;
  row.arrange(setup);
  if (!setup.skipped.empty()) {
    for (const auto& step : setup.cleanUp) step();
    GTEST_SKIP() << setup.skipped;
  }
  if (setup.config) writeFile(setup.dir / "brellnx.cfg", *setup.config);
  if (setup.data) writeFile(setup.dir / "brellnx.dat", *setup.data);

  const ProgramResult result = runProgram(setup.dir.path(), setup.options);
  const std::string out = setup.output ? setup.output() : result.out;
  const auto mono = setup.monoBytes ? setup.monoBytes() : contents(setup.dir / setup.monoFile);
  const auto ansi = setup.ansiBytes ? setup.ansiBytes() : contents(setup.dir / setup.ansiFile);
  for (const auto& step : setup.cleanUp) step();

  EXPECT_FALSE(result.killedAtDeadline) << "it did not end";
  if (row.status == kByBreak) {
    EXPECT_TRUE(target().endedByBreak(result))
        << "status " << result.exitStatus << ", signal " << result.signal;
    EXPECT_EQ(count(out, std::string(kBreakText) + "\r\n"), row.breakShown ? 1 : 0) << out;
    EXPECT_EQ(count(out, kHitAnyKeyText), 0) << "standard input and output are redirected";
  } else {
    EXPECT_EQ(result.exitStatus, row.status);
  }
  EXPECT_EQ(result.err, row.error.line(setup.dir.path()));
  EXPECT_EQ(count(out, kBannerTexts.back().text + "\r\n"), row.banner ? 1 : 0) << "the banner";
  EXPECT_EQ(count(out, kMonoMessage.text + "\r\n"), row.messages >= 1 ? 1 : 0);
  EXPECT_EQ(count(out, kAnsiMessage.text + "\r\n"), row.messages >= 2 ? 1 : 0);
  expectHolds(mono, row.mono, kMono, setup.expectedMono, "the MONO screen");
  expectHolds(ansi, row.ansi, kAnsi, "", "the ANSI screen");
  if (setup.config) {
    EXPECT_EQ(readFile(setup.dir / "brellnx.cfg"), *setup.config) << "brellnx.cfg changed";
  }
  if (setup.data) {
    EXPECT_EQ(readFile(setup.dir / "brellnx.dat"), *setup.data) << "brellnx.dat changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultMatrix, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

// A screen write fails (a full disk), and the run then waits to say why, its standard error a
// pipe that is full: by then it holds neither input file nor the screen open.
TEST(FaultMatrix, AFailedWriteLeavesNoFileOpenWhileTheRunSaysWhy) {
  RowSetup setup;
  mountFullDisk(setup, "disk");
  if (!setup.skipped.empty()) GTEST_SKIP() << setup.skipped;
  writeFile(setup.dir / "brellnx.cfg", configWith("disk/scores.txt", "scores.ans"));
  writeFile(setup.dir / "brellnx.dat", kData);
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  const std::size_t filler = fillPipe(pipeFds[1]);
  setup.options.error = pipeFds[1];
  setup.options.deadlineSeconds = 10;
  std::vector<std::string> openWhileSaying;
  std::string said;
  setup.options.whileRunning = [&](pid_t pid) {
    waitUntilBlockedOn(pid, pipeFds[1]);
    openWhileSaying = openRunFiles(pid);
    close(pipeFds[1]);
    said = drainUntilEnded(pipeFds[0], pid).substr(filler);
  };
  const ProgramResult result = runProgram(setup.dir.path(), setup.options);
  close(pipeFds[0]);
  for (const auto& step : setup.cleanUp) step();
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(said, Said({"cannot write 'disk/scores.txt': ", SystemFailure::kDiskFull,
                        " (the file is now empty)"})
                      .line(setup.dir.path()));
  EXPECT_EQ(openWhileSaying, std::vector<std::string>{}) << "held open while the run said why";
}

// The close of the MONO screen fails with EIO while a terminate arrives: the failure is what
// ends the run, with status 1, never the terminate. (The stop, which no step of the run takes,
// still makes the failure's line give up before it is written.)
TEST(FaultMatrix, ACloseThatFailsWhileATerminateArrivesEndsTheRunByTheFailure) {
  RowSetup setup;
  monoWhoseCloseFailsDuringAStop(setup);
  if (!setup.skipped.empty()) GTEST_SKIP() << setup.skipped;
  writeFile(setup.dir / "brellnx.cfg", *setup.config);
  writeFile(setup.dir / "brellnx.dat", *setup.data);
  const ProgramResult result = runProgram(setup.dir.path(), setup.options);
  const auto mono = contents(setup.dir / setup.monoFile);
  for (const auto& step : setup.cleanUp) step();
  EXPECT_FALSE(result.killedAtDeadline) << "it did not end";
  EXPECT_EQ(result.signal, 0) << "the terminate ended it";
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(mono, kMono) << "what was written is there";
  EXPECT_FALSE(fs::exists(setup.dir / "scores.ans"));
}

}  // namespace
}  // namespace brellnx::test
