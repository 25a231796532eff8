// The real binary in a temporary directory, as a sysop or a scheduler runs it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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
      runProgram(dir.path(), {.input = "/dev/null", .interruptAfterMs = 300, .wrapper = {}});
  feeder.join();

  EXPECT_EQ(result.signal, SIGINT);
  EXPECT_NE(result.out.find("*Break*"), std::string::npos) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"brellnx.cfg", "brellnx.dat"}));
}

}  // namespace
}  // namespace brellnx::test
