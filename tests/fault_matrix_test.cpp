// Every way a run can end, over the real binary: for each, the status, the one line on
// standard error, the progress messages shown, what the screen files hold, and that both
// input files are unchanged.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"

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
  std::function<std::string()> output;                    // when stdout is not captured
  std::vector<std::function<void()>> cleanUp;
  std::string skipped;       // why the row cannot run here
  std::string expectedMono;  // what an unchanged MONO file holds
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

// Reads `fd` until the program has ended and nothing more comes.
std::string drainUntilEnded(int fd, pid_t pid) {
  std::string bytes;
  for (;;) {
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
}

// The configuration comes through a FIFO: the first item, then a break, then the rest.
void breakWhileReading(RowSetup& setup) {
  setup.config.reset();
  mkfifo((setup.dir / "brellnx.cfg").c_str(), 0600);
  const fs::path fifo = setup.dir / "brellnx.cfg";
  setup.options.whileRunning = [fifo](pid_t pid) {
    const int fd = open(fifo.c_str(), O_WRONLY);
    const std::string config = configWith("scores.txt", "scores.ans");
    const std::size_t first = config.find("\r\n") + 2;
    EXPECT_EQ(write(fd, config.data(), first), static_cast<ssize_t>(first));
    waitUntilBlockedOn(pid, fd);
    kill(pid, SIGINT);
    sleep_for(milliseconds(100));
    EXPECT_EQ(write(fd, config.data() + first, config.size() - first),
              static_cast<ssize_t>(config.size() - first));
    close(fd);
  };
}

// Standard output is a full pipe, so the banner's first text waits; a break comes meanwhile.
void breakBetweenStages(RowSetup& setup) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
  fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);
  std::size_t filler = 0;
  while (write(pipeFds[1], "F", 1) == 1) ++filler;
  fcntl(pipeFds[1], F_SETFL, 0);
  setup.options.output = pipeFds[1];
  auto output = std::make_shared<std::string>();
  setup.options.whileRunning = [=](pid_t pid) {
    waitUntilBlockedOn(pid, pipeFds[1]);
    kill(pid, SIGINT);
    sleep_for(milliseconds(100));
    close(pipeFds[1]);
    *output = drainUntilEnded(pipeFds[0], pid).substr(filler);
    close(pipeFds[0]);
  };
  setup.output = [=] { return *output; };
}

// The MONO screen goes to a pseudo-terminal whose buffer is full, so that the first block
// handed over waits; a break comes meanwhile.
void breakWhileWritingLines(RowSetup& setup) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) {
    setup.skipped = std::string("no pseudo-terminal here: ") + strerror(errno);
    return;
  }
  grantpt(master);
  unlockpt(master);
  const std::string slavePath = ptsname(master);
  const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  termios raw;
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  std::size_t filler = 0;
  while (write(slave, "F", 1) == 1) ++filler;
  setup.config = configWith(slavePath, "scores.ans");
  auto written = std::make_shared<std::string>();
  setup.options.whileRunning = [=](pid_t pid) {
    waitUntilBlockedOn(pid, slave);
    kill(pid, SIGINT);
    sleep_for(milliseconds(100));
    *written = drainUntilEnded(master, pid).substr(filler);
  };
  setup.monoBytes = [=] { return std::optional<std::string>(*written); };
  setup.cleanUp.push_back([=] {
    close(slave);
    close(master);
  });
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

constexpr int kBySigint = -1;

struct Row {
  const char* label;
  std::function<void(RowSetup&)> arrange;
  int status;         // or kBySigint
  std::string error;  // after "brellnx: "; empty when none
  int messages;       // progress messages shown: 0, 1 (MONO) or 2 (both)
  Holds mono;
  Holds ansi;
};

// The length of the first `lines` lines of a screen, line ends included.
std::size_t lengthOfLines(const std::string& screen, int lines) {
  std::size_t at = 0;
  for (int i = 0; i < lines; ++i) at = screen.find("\r\n", at) + 2;
  return at;
}

const std::vector<Row> kRows = {
    {"complete", [](RowSetup&) {}, 0, "", 2, kComplete, kComplete},
    {"existing longer screens replaced",
     [](RowSetup& s) {
       writeFile(s.dir / "scores.txt", std::string(9000, 'o'));
       writeFile(s.dir / "scores.ans", std::string(9000, 'o'));
     },
     0, "", 2, kComplete, kComplete},
    {"no brellnx.cfg", [](RowSetup& s) { s.config.reset(); }, 1,
     "cannot open 'brellnx.cfg': No such file or directory", 0, kAbsent, kAbsent},
    {"four items", [](RowSetup& s) { s.config = "b\r\ns\r\nscores.txt\r\nscores.ans\r\n"; }, 1,
     "brellnx.cfg: an item is missing (five are needed)", 0, kAbsent, kAbsent},
    {"brellnx.cfg a directory",
     [](RowSetup& s) {
       s.config.reset();
       fs::create_directory(s.dir / "brellnx.cfg");
     },
     1, "cannot open 'brellnx.cfg': Is a directory", 0, kAbsent, kAbsent},
    {"no brellnx.dat", [](RowSetup& s) { s.data.reset(); }, 1,
     "cannot open 'brellnx.dat': No such file or directory", 0, kAbsent, kAbsent},
    {"empty brellnx.dat", [](RowSetup& s) { s.data = ""; }, 1, "brellnx.dat: the file is empty", 0,
     kAbsent, kAbsent},
    {"MONO an existing file that is refused",
     [](RowSetup& s) {
       chmod(s.dir.path().c_str(), 0777);
       writeFile(s.dir / "scores.txt", "an older screen\r\n");
       chmod((s.dir / "scores.txt").c_str(), 0444);
       s.options.asOrdinaryUser = true;
       s.skipped = whyNoOrdinaryUser();
       s.expectedMono = "an older screen\r\n";
     },
     1, "cannot open 'scores.txt' for writing: Permission denied", 1, kUnchanged, kAbsent},
    {"MONO in a missing directory",
     [](RowSetup& s) {
       s.config = configWith("nowhere/scores.txt", "scores.ans");
       s.monoFile = "nowhere/scores.txt";
     },
     1, "cannot create 'nowhere/scores.txt': No such file or directory", 1, kAbsent, kAbsent},
    {"MONO a directory",
     [](RowSetup& s) {
       s.config = configWith("taken", "scores.ans");
       fs::create_directory(s.dir / "taken");
       s.monoFile = "taken/scores.txt";
     },
     1, "cannot open 'taken' for writing: Is a directory", 1, kAbsent, kAbsent},
    {"MONO path empty", [](RowSetup& s) { s.config = configWith("", "scores.ans"); }, 1,
     "cannot create a screen file: its path is empty", 1, kAbsent, kAbsent},
    {"MONO a DOS device name",
     [](RowSetup& s) {
       s.config = configWith("LPT1:", "scores.ans");
       s.monoFile = "LPT1:";
     },
     1, "cannot create 'LPT1:': names a DOS device, which is not here", 1, kAbsent, kAbsent},
    {"MONO past a file-size limit", [](RowSetup& s) { s.options.fileSizeLimit = 700; }, 1,
     "cannot write 'scores.txt': File too large", 1, firstBytes(700), kAbsent},
    {"MONO on a full disk",
     [](RowSetup& s) {
       mountFullDisk(s, "disk");
       s.config = configWith("disk/scores.txt", "scores.ans");
       s.monoFile = "disk/scores.txt";
     },
     1, "cannot write 'disk/scores.txt': No space left on device", 1, firstBytes(0), kAbsent},
    {"ANSI in a missing directory",
     [](RowSetup& s) {
       s.config = configWith("scores.txt", "nowhere/scores.ans");
       s.ansiFile = "nowhere/scores.ans";
     },
     1, "cannot create 'nowhere/scores.ans': No such file or directory", 2, kComplete, kAbsent},
    {"ANSI a directory",
     [](RowSetup& s) {
       s.config = configWith("scores.txt", "taken");
       fs::create_directory(s.dir / "taken");
       s.ansiFile = "taken/scores.ans";
     },
     1, "cannot open 'taken' for writing: Is a directory", 2, kComplete, kAbsent},
    {"ANSI path empty", [](RowSetup& s) { s.config = configWith("scores.txt", ""); }, 1,
     "cannot create a screen file: its path is empty", 2, kComplete, kAbsent},
    {"ANSI past a file-size limit", [](RowSetup& s) { s.options.fileSizeLimit = 1200; }, 1,
     "cannot write 'scores.ans': File too large", 2, kComplete, firstBytes(1200)},
    {"ANSI on a full disk",
     [](RowSetup& s) {
       mountFullDisk(s, "disk");
       s.config = configWith("scores.txt", "disk/scores.ans");
       s.ansiFile = "disk/scores.ans";
     },
     1, "cannot write 'disk/scores.ans': No space left on device", 2, kComplete, firstBytes(0)},
    {"break before a read", breakWhileReading, kBySigint, "", 0, kAbsent, kAbsent},
    {"break between stages", breakBetweenStages, kBySigint, "", 0, kAbsent, kAbsent},
    // The first block goes out with the 513th byte, in line 10; the break comes before line 11.
    {"break before a line", breakWhileWritingLines, kBySigint, "", 1,
     firstBytes(lengthOfLines(kMono, 10)), kAbsent},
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

TEST(FaultMatrix, EveryEndLeavesTheFilesAsItShould) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.label);
    RowSetup setup;
    row.arrange(setup);
    if (!setup.skipped.empty()) {
      std::cout << "[ skipped  ] " << row.label << ": " << setup.skipped << "\n";
      for (const auto& step : setup.cleanUp) step();
      continue;
    }
    if (setup.config) writeFile(setup.dir / "brellnx.cfg", *setup.config);
    if (setup.data) writeFile(setup.dir / "brellnx.dat", *setup.data);

    const ProgramResult result = runProgram(setup.dir.path(), setup.options);
    const std::string out = setup.output ? setup.output() : result.out;
    const auto mono = setup.monoBytes ? setup.monoBytes() : contents(setup.dir / setup.monoFile);
    const auto ansi = contents(setup.dir / setup.ansiFile);
    for (const auto& step : setup.cleanUp) step();

    if (row.status == kBySigint) {
      EXPECT_EQ(result.signal, SIGINT);
      EXPECT_EQ(count(out, "*Break*\r\n"), 1) << out;
    } else {
      EXPECT_EQ(result.exitStatus, row.status);
    }
    EXPECT_EQ(result.err, row.error.empty() ? "" : "brellnx: " + row.error + "\n");
    EXPECT_EQ(count(out, "Thanks!\r\n"), 1) << "the banner";
    EXPECT_EQ(count(out, "Generating MONO Screen.\r\n"), row.messages >= 1 ? 1 : 0);
    EXPECT_EQ(count(out, "Generating ANSI Screen.\r\n"), row.messages >= 2 ? 1 : 0);
    expectHolds(mono, row.mono, kMono, setup.expectedMono, "the MONO screen");
    expectHolds(ansi, row.ansi, kAnsi, "", "the ANSI screen");
    if (setup.config) {
      EXPECT_EQ(readFile(setup.dir / "brellnx.cfg"), *setup.config) << "brellnx.cfg changed";
    }
    if (setup.data) {
      EXPECT_EQ(readFile(setup.dir / "brellnx.dat"), *setup.data) << "brellnx.dat changed";
    }
  }
}

}  // namespace
}  // namespace brellnx::test
