// The real binary in a temporary directory, as a sysop or a scheduler runs it, on every
// target: the screens byte for byte, what standard output holds, and the paths that name
// something other than a plain new file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/screen_texts.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

const std::string kCompleteRunLines = asLines(completeRunTexts());

std::string golden(const std::string& fixture, const std::string& file) {
  return readFile(goldenFixture(fixture) / file);
}

TEST(EndToEnd, WritesBothScreensByteForByteAndTheConsoleTextsAsLines) {
  for (const std::string& fixture : goldenFixtures()) {
    SCOPED_TRACE(fixture);
    ScopedTempDir dir;
    copyFixture(fixture, dir);
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kCompleteRunLines);
    expectFixtureWritten(fixture, dir);
  }
}

// Screens just past the writer's blocks of 512 bytes, and one byte short of a fourth, through
// the real file system: board names of 438, 439 and 949 characters make MONO screens of 1,536,
// 1,537 and 2,047 bytes.
TEST(EndToEnd, ScreensAroundTheBlockSizeAreWrittenWhole) {
  const std::string name = "Gridiron Exchange, BBS";
  for (const std::size_t length : {438, 439, 949}) {
    SCOPED_TRACE(length);
    ScopedTempDir dir;
    copyFixture("full", dir);
    const std::string board(length, 'B');
    const auto replaced = [&](std::string text) {
      return text.replace(text.find(name), name.size(), board);
    };
    writeFile(dir / "brellnx.cfg", replaced(golden("full", "brellnx.cfg")));
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    const std::string mono = readFile(dir / "scores.txt");
    EXPECT_EQ(mono.size(), 1098 + length);
    EXPECT_EQ(mono, replaced(golden("full", "scores.txt")));
    EXPECT_EQ(readFile(dir / "scores.ans"), replaced(golden("full", "scores.ans")));
  }
}

TEST(EndToEnd, AccessRefusedIsReported) {
  BRELLNX_SKIP_UNLESS(Feature::kRefusingModes);
  ScopedTempDir dir;
  copyFixture("full", dir);
  chmod(dir.path().c_str(), 0777);
  chmod((dir / "brellnx.cfg").c_str(), 0);
  ProgramOptions options;
  options.asOrdinaryUser = target().lacks(Feature::kOrdinaryUser).empty();
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "brellnx: cannot open 'brellnx.cfg': " +
                            target().reason(SystemFailure::kAccessDenied) + target().lineEnd());
}

// A missing input file's failure names the directory it was looked for in, and a file there
// whose name differs in letter case alone, which the system tells apart; where it does not,
// that file is the input file. A run and --check say the same.
TEST(EndToEnd, AMissingInputFileNamesTheDirectoryAndANameThatDiffersInCase) {
  const bool caseCounts = !target().lacks(Feature::kCaseInsensitiveNames).empty();
  const std::string hint =
      "; 'BRELLNX.CFG' is there, but letter case counts in names here: "
      "rename it to 'brellnx.cfg'; " +
      fixCommandWords() + " renames it";
  const struct {
    const char* label;
    const char* missing;
    const char* present;  // or nullptr
    std::string more;     // what the line says after the system's reason
  } cases[] = {
      {"no brellnx.cfg", "brellnx.cfg", nullptr, ""},
      {"no brellnx.dat", "brellnx.dat", nullptr, ""},
      {"BRELLNX.CFG", "brellnx.cfg", "BRELLNX.CFG", hint},
      {"Brellnx.dat", "brellnx.dat", "Brellnx.dat",
       "; 'Brellnx.dat' is there, but letter case counts in names here: rename it to "
       "'brellnx.dat'; " +
           fixCommandWords() + " renames it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    for (const bool checking : {false, true}) {
      ScopedTempDir dir;
      copyFixture("full", dir);
      if (c.present) {
        fs::rename(dir / c.missing, dir / c.present);
      } else {
        fs::remove(dir / c.missing);
      }
      ProgramOptions options;
      if (checking) options.arguments = {"--check"};
      const ProgramResult result = runProgram(dir.path(), options);
      if (c.present && !caseCounts) {
        EXPECT_EQ(result.exitStatus, 0) << "the file in capitals is the input file";
        continue;
      }
      EXPECT_EQ(result.exitStatus, 1);
      const std::string line = "brellnx: cannot open '" + std::string(c.missing) + "' in '" +
                               target().nativePath(fs::canonical(dir.path()).string()) +
                               "': " + target().reason(SystemFailure::kNoSuchFile) + c.more +
                               target().lineEnd();
      EXPECT_TRUE(result.err.ends_with(line)) << (checking ? "--check: " : "run: ") << result.err;
      EXPECT_EQ(result.err.find("brellnx: cannot"), result.err.size() - line.size())
          << "one failure line";
    }
  }
}

// A run and --check alike name the item that is empty; --check finds it before writing, the
// run when it comes to that screen.
TEST(EndToEnd, AnEmptyScreenPathNamesItsItem) {
  const struct {
    std::string mono, ansi, item;
  } cases[] = {
      {"", "scores.ans", "item 3, the MONO screen's path"},
      {"scores.txt", "", "item 4, the ANSI screen's path"},
      {"", "", "item 3, the MONO screen's path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const std::string line = "brellnx: brellnx.cfg: " + c.item +
                             ", is empty; give the path of the file to write it to" +
                             target().lineEnd();
    for (const bool checking : {false, true}) {
      ScopedTempDir dir;
      copyFixture("full", dir);
      writeFile(dir / "brellnx.cfg", configWith(c.mono, c.ansi));
      ProgramOptions options;
      if (checking) options.arguments = {"--check"};
      const ProgramResult result = runProgram(dir.path(), options);
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_TRUE(result.err.ends_with(line)) << (checking ? "--check: " : "run: ") << result.err;
    }
  }
}

TEST(EndToEnd, TheSamePathForBothScreensHoldsTheAnsiScreen) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("same", "same"));
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dir / "same"), golden("full", "scores.ans"));
}

// The first run in a fresh directory, with one screen there from before and the other not yet:
// two files, and no warning that they are one, from a run or from --check.
TEST(EndToEnd, OneScreenThereAndTheOtherNotYetAreNoOneFile) {
  for (const char* there : {"scores.txt", "scores.ans"}) {
    for (const bool checking : {true, false}) {
      SCOPED_TRACE(std::string(there) + (checking ? " there, --check" : " there, a run"));
      ScopedTempDir dir;
      copyFixture("full", dir);
      writeFile(dir / there, "an older screen\r\n");
      ProgramOptions options;
      if (checking) options.arguments = {"--check"};
      const ProgramResult result = runProgram(dir.path(), options);
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      EXPECT_EQ(result.err.find("warning"), std::string::npos) << result.err;
    }
  }
}

// A screen path of /dev/stdout in a pipeline previews that screen: a pipe has no length, so
// it is written without the cut that a regular file gets first.
TEST(EndToEnd, AScreenPathOfStandardOutputWritesIntoAPipe) {
  BRELLNX_SKIP_UNLESS(Feature::kDevicePaths);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("/dev/stdout", "scores.ans"));
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  ProgramOptions options;
  options.output = pipeEnds[1];
  const ProgramResult result = runProgram(dir.path(), options);
  close(pipeEnds[1]);
  std::string out;
  char block[4096];
  for (ssize_t got; (got = read(pipeEnds[0], block, sizeof block)) > 0;) out.append(block, got);
  close(pipeEnds[0]);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(out, bannerLines() + kMonoMessage.text + "\r\n" + golden("full", "scores.txt") +
                     kAnsiMessage.text + "\r\n");
  EXPECT_EQ(readFile(dir / "scores.ans"), golden("full", "scores.ans"));
}

// A screen path, and what the target needs for it to mean what the row says.
struct PathRow {
  const char* name;
  std::string path;
  std::optional<Feature> needs;
};
void PrintTo(const PathRow& row, std::ostream* out) { *out << row.name; }
std::string rowName(const testing::TestParamInfo<PathRow>& row) { return row.param.name; }

// brellnx > preview.txt with the MONO screen's path naming that same file: the screen goes
// through standard output's own open file, after the banner lines and in order with the
// messages, with no second opening and no cut.
class StandardOutputsOwnFile : public testing::TestWithParam<PathRow> {};

TEST_P(StandardOutputsOwnFile, TakesTheScreenAfterTheBannerLines) {
  const PathRow& row = GetParam();
  if (row.needs) {
    BRELLNX_SKIP_UNLESS(*row.needs);
  }
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith(row.path, "scores.ans"));
  writeFile(dir / "preview.txt", std::string(5000, 'o'));  // an older, longer preview
  ProgramOptions options;
  options.output = open((dir / "preview.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  ASSERT_GE(options.output, 0);
  const ProgramResult result = runProgram(dir.path(), options);
  close(options.output);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dir / "preview.txt"), bannerLines() + kMonoMessage.text + "\r\n" +
                                               golden("full", "scores.txt") + kAnsiMessage.text +
                                               "\r\n");
  EXPECT_EQ(listDirectory(dir.path()),
            (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "preview.txt", "scores.ans"}));
}

INSTANTIATE_TEST_SUITE_P(Paths, StandardOutputsOwnFile,
                         testing::Values(PathRow{"DevStdout", "/dev/stdout", Feature::kDevicePaths},
                                         PathRow{"DevFd1", "/dev/fd/1", Feature::kDevicePaths},
                                         PathRow{"ItsName", "preview.txt", std::nullopt},
                                         PathRow{"ItsNameInCapitals", "PREVIEW.TXT",
                                                 Feature::kCaseInsensitiveNames}),
                         rowName);

// The null device takes the screen and keeps nothing, and no file of its name appears:
// /dev/null, and on Windows NUL in any letter case and with any extension.
TEST(EndToEnd, TheNullDeviceAsAScreenPathTakesTheScreen) {
  for (const std::string& path : target().nullDevicePaths()) {
    SCOPED_TRACE(path);
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith(path, "scores.ans"));
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kCompleteRunLines);
    EXPECT_EQ(listDirectory(dir.path()),
              (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.ans"}));
    EXPECT_EQ(readFile(dir / "scores.ans"), golden("full", "scores.ans"));
  }
}

// Paths in Windows' own form: a backslash separates directories, and a drive letter starts a
// full path. Where they are ordinary characters of a name, the row is skipped.
class WindowsPath : public testing::TestWithParam<PathRow> {};

TEST_P(WindowsPath, NamesTheFileItWouldOnWindows) {
  BRELLNX_SKIP_UNLESS(Feature::kWindowsPaths);
  ScopedTempDir dir;
  copyFixture("full", dir);
  fs::create_directory(dir / "sub");
  std::string path = GetParam().path;
  if (path.starts_with("FULL")) path.replace(0, 4, target().nativePath(dir.path().string()));
  writeFile(dir / "brellnx.cfg", configWith(path, "scores.ans"));
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dir / "sub" / "scores.txt"), golden("full", "scores.txt"));
  EXPECT_EQ(listDirectory(dir.path()),
            (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.ans", "sub"}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, WindowsPath,
    testing::Values(PathRow{"Backslashes", "sub\\scores.txt", std::nullopt},
                    PathRow{"DotAndBackslashes", ".\\sub\\scores.txt", std::nullopt},
                    PathRow{"DriveLetter", "FULL\\sub\\scores.txt", std::nullopt}),
    rowName);

// A screen path that names an input, by any spelling, link or descriptor: the run and --check
// both refuse it in one line, before anything is cut, and both inputs stay as they were.
struct InputAsScreenRow {
  const char* name;
  std::string mono;
  std::string ansi;
  std::string said;  // after "brellnx: "
  std::optional<Feature> needs;
  std::function<void(const fs::path& dir, ProgramOptions& options)> arrange = {};
};
void PrintTo(const InputAsScreenRow& row, std::ostream* out) { *out << row.name; }

class InputAsScreen : public testing::TestWithParam<InputAsScreenRow> {};

TEST_P(InputAsScreen, IsRefusedAndBothInputsStayAsTheyWere) {
  const InputAsScreenRow& row = GetParam();
  if (row.needs) {
    BRELLNX_SKIP_UNLESS(*row.needs);
  }
  for (const bool checking : {false, true}) {
    SCOPED_TRACE(checking ? "--check" : "run");
    ScopedTempDir dir;
    copyFixture("full", dir);
    const std::string config = configWith(row.mono, row.ansi);
    writeFile(dir / "brellnx.cfg", config);
    const std::string data = readFile(dir / "brellnx.dat");
    ProgramOptions options;
    if (checking) options.arguments = {"--check"};
    if (row.arrange) row.arrange(dir.path(), options);
    const ProgramResult result = runProgram(dir.path(), options);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(result.err.ends_with("brellnx: " + row.said + target().lineEnd())) << result.err;
    EXPECT_EQ(readFile(dir / "brellnx.cfg"), config) << "brellnx.cfg changed";
    EXPECT_EQ(readFile(dir / "brellnx.dat"), data) << "brellnx.dat changed";
    EXPECT_FALSE(fs::exists(dir / "scores.ans")) << "the ANSI screen was written";
  }
}

const std::string kMonoIsTheData = "the MONO screen '%' is the score file brellnx.dat";

std::string said(std::string text, const std::string& path) {
  return text.replace(text.find('%'), 1, path);
}

InputAsScreenRow monoAsData(const char* name, const std::string& path,
                            std::optional<Feature> needs = std::nullopt,
                            std::function<void(const fs::path&, ProgramOptions&)> arrange = {}) {
  return {name, path, "scores.ans", said(kMonoIsTheData, path), needs, std::move(arrange)};
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, InputAsScreen,
    testing::Values(
        monoAsData("ItsName", "brellnx.dat"),
        InputAsScreenRow{"TheConfigurationFromHere", "./brellnx.cfg", "scores.ans",
                         "the MONO screen './brellnx.cfg' is the configuration file brellnx.cfg",
                         std::nullopt},
        monoAsData("ThroughADirectoryAndBack", "sub/../brellnx.dat", std::nullopt,
                   [](const fs::path& dir, ProgramOptions&) { fs::create_directory(dir / "sub"); }),
        monoAsData("ASymbolicLink", "link.dat", Feature::kSymbolicLinks,
                   [](const fs::path& dir, ProgramOptions&) {
                     fs::create_symlink("brellnx.dat", dir / "link.dat");
                   }),
        monoAsData("AHardLink", "hard.dat", std::nullopt,
                   [](const fs::path& dir, ProgramOptions&) {
                     fs::create_hard_link(dir / "brellnx.dat", dir / "hard.dat");
                   }),
        monoAsData("StandardInputsDescriptor", "/dev/fd/0", Feature::kDevicePaths,
                   [](const fs::path& dir, ProgramOptions& options) {
                     options.input = (dir / "brellnx.dat").string();
                   }),
        monoAsData("StandardInput", "/dev/stdin", Feature::kDevicePaths,
                   [](const fs::path& dir, ProgramOptions& options) {
                     options.input = (dir / "brellnx.dat").string();
                   }),
        monoAsData("InCapitals", "BRELLNX.DAT", Feature::kCaseInsensitiveNames),
        InputAsScreenRow{"TheAnsiScreen", "scores.txt", "brellnx.cfg",
                         "the ANSI screen 'brellnx.cfg' is the configuration file brellnx.cfg",
                         std::nullopt}),
    [](const testing::TestParamInfo<InputAsScreenRow>& row) { return row.param.name; });

// Both screens through standard output's own file are appended there in order, and both
// stay: no warning that one replaces the other. Nor for the null device, which keeps neither.
TEST(EndToEnd, BothScreensThroughStandardOutputAreBothThereAndNotWarnedOf) {
  const std::vector<PathRow> rows = {{"DevStdout", "/dev/stdout", Feature::kDevicePaths},
                                     {"ItsName", "out.txt", std::nullopt}};
  for (const PathRow& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needs && !target().lacks(*row.needs).empty()) continue;
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith(row.path, row.path));
    ProgramOptions options;
    options.output =
        open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(options.output, 0);
    const ProgramResult result = runProgram(dir.path(), options);
    close(options.output);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(dir / "out.txt"), bannerLines() + kMonoMessage.text + "\r\n" +
                                             golden("full", "scores.txt") + kAnsiMessage.text +
                                             "\r\n" + golden("full", "scores.ans"));
  }
  for (const std::string& path : target().nullDevicePaths()) {
    SCOPED_TRACE(path);
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith(path, path));
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
  }
}

std::string changedWarning(const std::string& file) {
  return "brellnx: warning: " + file +
         " changed while it was being read; the screens show the version read, and a run again "
         "will show the change" +
         target().lineEnd();
}

// brellnx.cfg is saved while the run waits to open brellnx.dat: the screens show what was
// read, and the end of the run says that a run again will show the change. A save in place at
// the same size is told by its time alone, which may differ in whole seconds only.
TEST(EndToEnd, AnEditDuringARunIsWarnedOfAtItsEnd) {
  BRELLNX_SKIP_UNLESS(Feature::kPreload);
  const std::string config = golden("full", "brellnx.cfg");
  std::string sameSize = config;
  sameSize[1] = 'g';
  const struct {
    const char* label;
    std::string edited;
    bool secondsLater;  // given the time of the file read, whole seconds later
  } rows[] = {
      {"a new configuration", configWith("edited.txt", "edited.ans"), false},
      {"the same size, whole seconds later", sameSize, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    ScopedTempDir dir;
    copyFixture("full", dir);
    struct stat read;
    ASSERT_EQ(stat((dir / "brellnx.cfg").c_str(), &read), 0);
    ProgramOptions options;
    options.environment = target().delayingTheDataFile();
    options.deadlineSeconds = 10;
    options.whileRunning = [&](pid_t) {
      ASSERT_TRUE(waitForFile(dir / "delaying")) << "the opening was not delayed";
      writeFile(dir / "brellnx.cfg", row.edited);
      if (row.secondsLater) {
        timespec times[2] = {read.st_atim, read.st_mtim};
        times[1].tv_sec += 2;
        ASSERT_EQ(utimensat(AT_FDCWD, (dir / "brellnx.cfg").c_str(), times, 0), 0);
      }
    };
    const ProgramResult result = runProgram(dir.path(), options);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, changedWarning("brellnx.cfg"));
    EXPECT_EQ(readFile(dir / "scores.txt"), golden("full", "scores.txt"));
    EXPECT_EQ(readFile(dir / "scores.ans"), golden("full", "scores.ans"));
  }
}

// brellnx.dat is saved while the run waits for a reader of its MONO screen, a FIFO.
TEST(EndToEnd, AScoreFileSavedDuringARunIsWarnedOfAtItsEnd) {
  BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("board.fifo", "scores.ans"));
  ASSERT_EQ(mkfifo((dir / "board.fifo").c_str(), 0666), 0);
  ProgramOptions options;
  options.deadlineSeconds = 10;
  const std::string data = readFile(dir / "brellnx.dat");
  std::string screen;
  // Saved once the run waits to open the FIFO, long after it read brellnx.dat, and before
  // anything lets the run go on to its end.
  options.whileRunning = [&](pid_t pid) {
    waitUntilBlockedIn(pid, SYS_openat);
    writeFile(dir / "brellnx.dat", data + "a line more\r\n");
    const int fd = open((dir / "board.fifo").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char block[4096];
    for (ssize_t got; (got = read(fd, block, sizeof block)) > 0;) screen.append(block, got);
    close(fd);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, changedWarning("brellnx.dat"));
  EXPECT_EQ(screen, golden("full", "scores.txt"));
}

// An editor that saves brellnx.dat by renaming a new file over it, while the run waits for a
// reader of its MONO screen: the ANSI screen's path names brellnx.dat, and the file that the
// name holds now is refused as the one the run read would be. The new brellnx.dat stays whole.
TEST(EndToEnd, AScoreFileRenamedInDuringARunIsNoScreenEither) {
  BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("board.fifo", "brellnx.dat"));
  ASSERT_EQ(mkfifo((dir / "board.fifo").c_str(), 0666), 0);
  const std::string saved = readFile(dir / "brellnx.dat") + "a line more\r\n";
  ProgramOptions options;
  options.deadlineSeconds = 10;
  options.whileRunning = [&](pid_t pid) {
    waitUntilBlockedIn(pid, SYS_openat);
    writeFile(dir / "new.dat", saved);
    fs::rename(dir / "new.dat", dir / "brellnx.dat");
    const int fd = open((dir / "board.fifo").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char block[4096];
    while (read(fd, block, sizeof block) > 0) {
    }
    close(fd);
  };
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 1) << result.err;
  EXPECT_TRUE(result.err.ends_with(
      "brellnx: the ANSI screen 'brellnx.dat' is the score file brellnx.dat" + target().lineEnd()))
      << result.err;
  EXPECT_EQ(readFile(dir / "brellnx.dat"), saved) << "the saved brellnx.dat was written over";
}

// Standard output or standard error sent into an input without cutting it (a shell's 1<> or
// >>): a run and --check end at once with status 1 and change neither input, and say why on
// standard error unless that is the input.
TEST(EndToEnd, AStandardStreamThatIsAnInputIsRefusedAndWritesNothing) {
  const struct {
    const char* label;
    const char* input;
    int flags;
    bool error;  // standard error, not standard output
    std::string said;
  } rows[] = {
      {"standard output read and written on brellnx.cfg", "brellnx.cfg", O_RDWR, false,
       "standard output is the configuration file brellnx.cfg"},
      {"standard output appended to brellnx.dat", "brellnx.dat", O_WRONLY | O_APPEND, false,
       "standard output is the score file brellnx.dat"},
      {"standard error appended to brellnx.dat", "brellnx.dat", O_WRONLY | O_APPEND, true, ""},
  };
  for (const auto& row : rows) {
    for (const bool checking : {false, true}) {
      SCOPED_TRACE(std::string(row.label) + (checking ? ", --check" : ", a run"));
      ScopedTempDir dir;
      copyFixture("full", dir);
      const std::string config = readFile(dir / "brellnx.cfg");
      const std::string data = readFile(dir / "brellnx.dat");
      const int fd = open((dir / row.input).c_str(), row.flags | O_CLOEXEC);
      ASSERT_GE(fd, 0);
      ProgramOptions options;
      if (checking) options.arguments = {"--check"};
      (row.error ? options.error : options.output) = fd;
      const ProgramResult result = runProgram(dir.path(), options);
      close(fd);
      EXPECT_EQ(result.exitStatus, 1);
      if (!row.error) {
        EXPECT_EQ(result.err, "brellnx: " + row.said +
                                  ", which a run never writes: send it elsewhere; nothing was "
                                  "read or written" +
                                  target().lineEnd());
      }
      EXPECT_EQ(readFile(dir / "brellnx.cfg"), config) << "brellnx.cfg changed";
      EXPECT_EQ(readFile(dir / "brellnx.dat"), data) << "brellnx.dat changed";
      EXPECT_FALSE(fs::exists(dir / "scores.txt")) << "a screen was written";
    }
  }
}

// A file system numbers its own files: standard output sent to a file on another one, which
// has the number of an input there (two tmpfs mounts, each counting from the start), is no
// input, and the run writes its screens.
TEST(EndToEnd, StandardOutputOnAnotherDeviceWithAnInputsNumberIsNoInput) {
  BRELLNX_SKIP_UNLESS(Feature::kVolumesApart);
  ScopedTempDir dir;
  std::vector<std::string> mounted;
  for (const char* name : {"board", "other"}) {
    const std::string path = (dir / name).string();
    fs::create_directory(path);
    if (mount("brellnx-test", path.c_str(), "tmpfs", 0, "size=1m") != 0) {
      for (const std::string& done : mounted) umount(done.c_str());
      GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
    }
    mounted.push_back(path);
  }
  const fs::path board = dir / "board";
  for (const char* input : {"brellnx.cfg", "brellnx.dat"}) {
    writeFile(board / input, golden("full", input));
  }
  const int out = open((dir / "other" / "out.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  struct stat config, output;
  const bool alike = out >= 0 && stat((board / "brellnx.cfg").c_str(), &config) == 0 &&
                     fstat(out, &output) == 0 && config.st_ino == output.st_ino &&
                     config.st_dev != output.st_dev;
  ProgramResult result;
  if (alike) {
    ProgramOptions options;
    options.output = out;
    result = runProgram(board, options);
  }
  if (out >= 0) close(out);
  for (const std::string& done : mounted) umount(done.c_str());
  if (!alike) GTEST_SKIP() << "tmpfs here gives brellnx.cfg and out.txt no one inode number";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
}

// On a real terminal the texts are placed by the cursor's moves and never followed by the CR LF
// that ends each of them as a line where standard output is redirected. The terminal is raw
// here, so that what arrives is what the run wrote.
TEST(EndToEnd, OnATerminalTheTextsArePlacedNotEndedWithCrLf) {
  BRELLNX_SKIP_UNLESS(Feature::kTerminalModes);
  ScopedTempDir dir;
  copyFixture("full", dir);
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  ProgramOptions options;
  options.output = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(options.output, 0);
  termios raw;
  ASSERT_EQ(tcgetattr(options.output, &raw), 0);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(options.output, TCSANOW, &raw), 0);
  const ProgramResult result = runProgram(dir.path(), options);
  close(options.output);
  std::string shown;
  char block[4096];
  for (pollfd ready = {terminal, POLLIN, 0}; poll(&ready, 1, 100) > 0;) {
    const ssize_t got = read(terminal, block, sizeof block);
    if (got <= 0) break;
    shown.append(block, static_cast<std::size_t>(got));
  }
  close(terminal);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_NE(shown.find(kMonoMessage.text), std::string::npos) << "the texts were drawn";
  EXPECT_EQ(shown.find("\r\n"), std::string::npos) << shown;
}

}  // namespace
}  // namespace brellnx::test
