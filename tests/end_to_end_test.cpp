// The real binary in a temporary directory, as a sysop or a scheduler runs it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "support/program.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

const std::string kConfig =
    "\"The Grid, BBS\"\r\nspare\r\nscores.txt\r\nscores.ans\r\nSaturday, 12 June\r\n";
const std::string kData = "Lions\r\n21\r\nTigers\r\n14\r\n";

struct Inputs {
  std::optional<std::string> config = kConfig;  // nullopt: no such file
  std::optional<std::string> data = kData;
  bool configIsDirectory = false;
};

void place(const ScopedTempDir& dir, const Inputs& inputs) {
  if (inputs.configIsDirectory) fs::create_directory(dir / "brellnx.cfg");
  if (inputs.config) writeFile(dir / "brellnx.cfg", *inputs.config);
  if (inputs.data) writeFile(dir / "brellnx.dat", *inputs.data);
}

TEST(EndToEnd, EachFailureBeforeTheScreensEndsWithStatus1AndOneLine) {
  struct Case {
    const char* label;
    Inputs inputs;
    const char* error;
  } cases[] = {
      {"no brellnx.cfg",
       {.config = std::nullopt},
       "brellnx: cannot open 'brellnx.cfg': No such file or directory\n"},
      {"neither input file",
       {.config = std::nullopt, .data = std::nullopt},
       "brellnx: cannot open 'brellnx.cfg': No such file or directory\n"},
      {"four items",
       {.config = "b\r\ns\r\nm\r\na\r\n"},
       "brellnx: brellnx.cfg: an item is missing (five are needed)\n"},
      {"brellnx.cfg a directory",
       {.config = std::nullopt, .configIsDirectory = true},
       "brellnx: cannot open 'brellnx.cfg': Is a directory\n"},
      {"no brellnx.dat",
       {.data = std::nullopt},
       "brellnx: cannot open 'brellnx.dat': No such file or directory\n"},
      {"empty brellnx.dat", {.data = ""}, "brellnx: brellnx.dat: the file is empty\n"},
  };
  for (const auto& c : cases) {
    ScopedTempDir dir;
    place(dir, c.inputs);
    const auto before = listDirectory(dir.path());

    const ProgramResult result = runProgram(dir.path());

    EXPECT_EQ(result.exitStatus, 1) << c.label;
    EXPECT_EQ(result.err, c.error) << c.label;
    EXPECT_EQ(listDirectory(dir.path()), before) << c.label << ": a file was created";
    if (c.inputs.config) {
      EXPECT_EQ(readFile(dir / "brellnx.cfg"), *c.inputs.config) << c.label;
    }
    if (c.inputs.data) {
      EXPECT_EQ(readFile(dir / "brellnx.dat"), *c.inputs.data) << c.label;
    }
  }
}

TEST(EndToEnd, AccessRefusedIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
  ScopedTempDir dir;
  place(dir, {});
  chmod((dir / "brellnx.cfg").c_str(), 0);
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "brellnx: cannot open 'brellnx.cfg': Permission denied\n");
}

TEST(EndToEnd, ABreakDuringASlowReadStopsAtTheNextCheckAndEndsBySigint) {
  ScopedTempDir dir;
  writeFile(dir / "brellnx.dat", kData);
  ASSERT_EQ(mkfifo((dir / "brellnx.cfg").c_str(), 0600), 0);

  // Feeds the first item, waits past the break, then the rest.
  std::thread feeder([&] {
    const int fd = open((dir / "brellnx.cfg").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string first = "Board\r\n";
    const std::string rest = "spare\r\nscores.txt\r\nscores.ans\r\nSaturday\r\n";
    EXPECT_EQ(write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    close(fd);
  });
  const ProgramResult result =
      runProgram(dir.path(), {.input = "/dev/null", .interruptAfterMs = 300, .fileSizeLimit = -1});
  feeder.join();

  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_TRUE(result.out.ends_with("Thanks!\r\n*Break*\r\n")) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"brellnx.cfg", "brellnx.dat"}));
}

const fs::path kGolden = fs::path(BRELLNX_SOURCE_DIR) / "tests" / "golden";

void copyFixture(const std::string& name, const ScopedTempDir& dir) {
  for (const char* input : {"brellnx.cfg", "brellnx.dat"}) {
    fs::copy_file(kGolden / name / input, dir / input);
  }
}

TEST(EndToEnd, WritesBothScreensByteForByte) {
  for (const std::string fixture : {"full", "empty", "long-name"}) {
    ScopedTempDir dir;
    copyFixture(fixture, dir);
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << fixture << ": " << result.err;
    EXPECT_EQ(result.err, "") << fixture;
    for (const char* file : {"brellnx.cfg", "brellnx.dat", "scores.txt", "scores.ans"}) {
      EXPECT_EQ(readFile(dir / file), readFile(kGolden / fixture / file))
          << fixture << ": " << file;
    }
  }
}

TEST(EndToEnd, RedirectedOutputHoldsTheConsoleTextsAsPlainLines) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.out,
            "Brellonix   (v 1.0)    08-23-93\r\n"
            "By:  Tarnel Soft     (555) 555-0142 BBS\r\n"
            "Keep your callers up to date\r\n"
            " with the latest scores.\r\n"
            "Questions or ideas? Call the board above.\r\n"
            "Thanks!\r\n"
            "Generating MONO Screen.\r\n"
            "Generating ANSI Screen.\r\n");
}

TEST(EndToEnd, TheSamePathForBothScreensHoldsTheAnsiScreen) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg",
            "\"Gridiron Exchange, BBS\"\r\nx\r\nsame\r\nsame\r\n"
            "\"Week 14, Sunday December 20 -- a From line longer than "
            "fifty-six\"");
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dir / "same"), readFile(kGolden / "full" / "scores.ans"));
}

TEST(EndToEnd, AMonoPathInAMissingDirectoryWritesNoScreen) {
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", "b\r\ns\r\nnowhere/scores.txt\r\nscores.ans\r\nf\r\n");
  writeFile(dir / "brellnx.dat", kData);
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "brellnx: cannot create 'nowhere/scores.txt': No such file or directory\n");
  EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"brellnx.cfg", "brellnx.dat"}));
}

// After the disk fills up during the MONO screen, that file holds exactly the bytes the file
// system took and no ANSI file exists.
void expectStoppedByFullDisk(const ScopedTempDir& dir, const std::string& mono,
                             const ProgramResult& result, std::size_t taken,
                             const std::string& reason) {
  const std::string expected = readFile(kGolden / "full" / "scores.txt").substr(0, taken);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "brellnx: cannot write '" + mono + "': " + reason + "\n");
  EXPECT_EQ(readFile(dir / mono), expected);
  EXPECT_FALSE(fs::exists(dir / "scores.ans"));
}

TEST(EndToEnd, AFileSizeLimitCutsTheMonoScreenShort) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  const ProgramResult result =
      runProgram(dir.path(), {.input = "/dev/null", .interruptAfterMs = -1, .fileSizeLimit = 700});
  expectStoppedByFullDisk(dir, "scores.txt", result, 700, "File too large");
}

TEST(EndToEnd, AFullFileSystemStopsTheMonoScreen) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  fs::create_directory(dir / "disk");
  const std::string disk = (dir / "disk").string();
  if (mount("brellnx-test", disk.c_str(), "tmpfs", 0, "size=4k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
  }
  // One page of room, taken by a filler, so the screen's first block finds none.
  writeFile(dir / "disk" / "filler", std::string(4096, 'f'));
  writeFile(dir / "brellnx.cfg", "b\r\ns\r\ndisk/scores.txt\r\nscores.ans\r\nf\r\n");
  const ProgramResult result = runProgram(dir.path());
  expectStoppedByFullDisk(dir, "disk/scores.txt", result, 0, "No space left on device");
  umount(disk.c_str());
}

}  // namespace
}  // namespace brellnx::test
