// brellnx.exe under Wine, from the Linux side, in a temporary directory: the screens byte for
// byte, every way a run can fail that Windows has too, and the paths that Windows treats in
// its own way. The reasons in the messages are Windows' own words, from the helper.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/tmux_pane.h"
#include "wine/wine_program.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// The six lines that head standard output in a run that gets going, whether it ends well or fails;
// the expected output of a test is this text with the progress messages added. --help, --version,
// --check and refused arguments print none of it.
const char kBanner[] =
    "Brellonix   (v 1.0)    08-23-93\r\n"
    "By:  Tarnel Soft     (555) 555-0142 BBS\r\n"
    "Keep your callers up to date\r\n"
    " with the latest scores.\r\n"
    "Questions or ideas? Call the board above.\r\n"
    "Thanks!\r\n";
const char kMonoMessage[] = "Generating MONO Screen.\r\n";
const char kAnsiMessage[] = "Generating ANSI Screen.\r\n";

// The two input files are compared along with the two screens, so a run that rewrote its own
// configuration or data would fail here too.
TEST(WineEndToEnd, WritesBothScreensByteForByte) {
  // Naming std::string as the loop's type turns each literal into a string, which the + in the
  // checks below needs.
  for (const std::string fixture : {"full", "empty", "long-name"}) {
    ScopedTempDir dir;
    copyFixture(fixture, dir);
    const ProgramResult result = runWindowsProgram(dir);
    EXPECT_EQ(result.exitStatus, 0) << fixture << ": " << result.err;
    EXPECT_EQ(result.err, "") << fixture;
    EXPECT_EQ(result.out, std::string(kBanner) + kMonoMessage + kAnsiMessage) << fixture;
    for (const char* file : {"brellnx.cfg", "brellnx.dat", "scores.txt", "scores.ans"}) {
      EXPECT_EQ(readFile(dir / file), readFile(goldenFixture(fixture) / file))
          << fixture << ": " << file;
    }
  }
}

// The screens are written one after the other, MONO first, so the ANSI screen must replace the
// first one rather than follow it: the file has to equal scores.ans exactly, with no MONO bytes
// before or after.
TEST(WineEndToEnd, TheSamePathForBothScreensHoldsTheAnsiScreen) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("same", "same"));
  const ProgramResult result = runWindowsProgram(dir);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dir / "same"), readFile(goldenFixture("full") / "scores.ans"));
}

// brellnx.exe > preview.txt with the MONO screen's path naming that same file, in any letter
// case: the screen goes through standard output's own handle, after the banner lines and in
// order with the messages, with no second opening and no cut.
TEST(WineEndToEnd, AScreenPathOfStandardOutputsOwnFileFollowsTheBannerLines) {
  for (const std::string mono : {"preview.txt", "PREVIEW.TXT"}) {
    SCOPED_TRACE(mono);
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith(mono, "scores.ans"));
    // It has to exist before the open below, which has no O_CREAT. O_TRUNC then empties it before
    // the program starts, so none of the 5000 letters may turn up in the final comparison.
    writeFile(dir / "preview.txt", std::string(5000, 'o'));  // an older, longer preview
    ProgramOptions options;
    options.output = open((dir / "preview.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(options.output, 0);
    const ProgramResult result = runWindowsProgram(dir, options);
    close(options.output);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    // This is the order of a run seen in one file: banner, MONO message, the MONO screen itself,
    // ANSI message. A second opening that cut the file would lose the banner, and one with its own
    // file position could write over it.
    EXPECT_EQ(readFile(dir / "preview.txt"), std::string(kBanner) + kMonoMessage +
                                                 readFile(goldenFixture("full") / "scores.txt") +
                                                 kAnsiMessage);
    // The temporary directory is on the Linux side, where PREVIEW.TXT could exist beside
    // preview.txt; the listing shows that the upper-case path made no second file.
    EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"brellnx.cfg", "brellnx.dat",
                                                                   "preview.txt", "scores.ans"}));
  }
}

// NUL takes the screen and keeps nothing, as /dev/null does; Windows (and Wine) take the name
// for the device in any letter case and with any extension, so no file of that name appears.
TEST(WineEndToEnd, NulAsAScreenPathTakesTheScreen) {
  for (const std::string path : {"NUL", "nul", "nul.txt"}) {
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith(path, "scores.ans"));
    const ProgramResult result = runWindowsProgram(dir);
    EXPECT_EQ(result.exitStatus, 0) << path << ": " << result.err;
    EXPECT_EQ(result.out, std::string(kBanner) + kMonoMessage + kAnsiMessage) << path;
    // A file named nul.txt, or NUL in either case, would show up here as an extra entry; the ANSI
    // screen, on its ordinary path, must still be written.
    EXPECT_EQ(listDirectory(dir.path()),
              (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.ans"}))
        << path;
    EXPECT_EQ(readFile(dir / "scores.ans"), readFile(goldenFixture("full") / "scores.ans"));
  }
}

// --help and --version are answered and anything else refused, before anything is touched;
// the texts end their lines in CR LF, as text does on Windows.
TEST(WineEndToEnd, AnswersHelpAndVersionRefusesTheRestAndTouchesNothing) {
  // outStart is only the beginning of the expected output, so a longer help text can change
  // without breaking the test, while err is compared whole. The last row shows that a valid first
  // option does not excuse a second argument: the one refused is '--version'.
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string outStart;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: brellnx\r\n", ""},
      {{"--version"}, 0, "brellnx 1.0\r\n", ""},
      {{"foo"},
       2,
       "",
       "brellnx: unexpected argument 'foo'; it takes none (see brellnx --help)\r\n"},
      {{"--help", "--version"},
       2,
       "",
       "brellnx: unexpected argument '--version'; it takes none (see brellnx --help)\r\n"},
  };
  for (const auto& c : cases) {
    // The count tells apart the two rows that begin with the same argument: "--help (1)" and
    // "--help (2)".
    const std::string label = c.arguments.front() + " (" + std::to_string(c.arguments.size()) + ")";
    ScopedTempDir dir;
    copyFixture("full", dir);
    // With this file in place a run that overwrote the MONO screen would change its bytes, and one
    // that wrote the ANSI screen would add scores.ans to the listing.
    writeFile(dir / "scores.txt", "an older screen\r\n");
    ProgramOptions options;
    options.arguments = c.arguments;
    const ProgramResult result = runWindowsProgram(dir, options);
    EXPECT_EQ(result.exitStatus, c.status) << label;
    EXPECT_TRUE(result.out.starts_with(c.outStart)) << label << ": " << result.out;
    // Every string starts with the empty string, so the check above passes for any output when
    // outStart is empty; the refused rows need this exact comparison.
    if (c.outStart.empty()) {
      EXPECT_EQ(result.out, "") << label;
    }
    EXPECT_EQ(result.err, c.err) << label;
    EXPECT_EQ(listDirectory(dir.path()),
              (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.txt"}))
        << label;
    EXPECT_EQ(readFile(dir / "scores.txt"), "an older screen\r\n") << label;
  }
}

TEST(WineEndToEnd, CheckShowsTheMonoScreenAndTheFilesARunWouldWriteAndWritesNothing) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "scores.ans", "the board's live ANSI screen\r\n");
  // Taken after the last file is set up and before the run. At this point scores.ans exists and
  // scores.txt does not, so the comparison at the end catches both an overwritten screen and a
  // newly created one.
  const auto before = directoryContents(dir.path());
  ProgramOptions options;
  options.arguments = {"--check"};
  const ProgramResult result = runWindowsProgram(dir, options);
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, readFile(goldenFixture("full") / "scores.txt") +
                            "A run would write the MONO screen to 'scores.txt' and the ANSI "
                            "screen to 'scores.ans'.\r\n");
  EXPECT_EQ(directoryContents(dir.path()), before) << "the directory changed";
}

// What one row sets up; the row's arrange step fills it in.
struct RowSetup {
  ScopedTempDir dir;
  // No value means that the test writes no such file, which differs from an empty string: NoData
  // resets `data` and the file is missing, while EmptyData sets it to "" and a file of no bytes is
  // written. Left alone, both defaults describe a run that would succeed, so a row changes only
  // what it needs to make it fail.
  std::optional<std::string> config = configWith("scores.txt", "scores.ans");
  std::optional<std::string> data = readFile(goldenFixture("full") / "brellnx.dat");
  // Where the test looks for the screen afterwards. It is not derived from the configuration, so a
  // row that moves a screen has to set both.
  fs::path monoFile = "scores.txt";  // in dir
  fs::path ansiFile = "scores.ans";
  std::string expectedMono;  // what an unchanged MONO file holds
  std::vector<std::function<void()>> cleanUp;
  std::string skipped;  // why the row cannot run here

  // The steps run in the order they were added, while `dir` still exists, since members are
  // destroyed only after this body. A mount is thus gone and a helper has ended before the
  // directory is removed, also when the row is skipped.
  ~RowSetup() {
    for (const auto& step : cleanUp) step();
  }
};

// A tmpfs of one page, taken by a filler, so that no block of a screen fits.
void mountFullDisk(RowSetup& setup) {
  const std::string disk = (setup.dir / "disk").string();
  fs::create_directory(disk);
  // Mounting needs privileges that an ordinary user lacks; the row is then skipped, not failed.
  if (mount("brellnx-test", disk.c_str(), "tmpfs", 0, "size=4k") != 0) {
    setup.skipped = std::string("cannot mount a tmpfs here: ") + strerror(errno);
    return;
  }
  // Added only once the mount has succeeded, and with its own copy of the path, because the step
  // runs after this function has returned.
  setup.cleanUp.push_back([disk] { umount(disk.c_str()); });
  // These 4096 bytes use up the whole 4k. A new file can still be created, since an empty one
  // needs no block, so the failure comes at writing: the rows expect "cannot write" and an empty
  // file.
  writeFile(setup.dir / "disk" / "filler", std::string(4096, 'f'));
}

// Another Windows program holds the MONO screen open, sharing it for reading only, as a board
// may while it shows it to a caller.
void holdMonoOpen(RowSetup& setup) {
  // Written before the fork, so that the helper finds a file to hold.
  writeFile(setup.dir / "scores.txt", "an older screen\r\n");
  setup.expectedMono = "an older screen\r\n";
  const fs::path ready = setup.dir / "held";
  const pid_t pid = fork();
  if (pid == 0) {
    // The helper is given bare file names, which resolve in the row's directory only after this
    // step.
    chdir(setup.dir.path().c_str());
    execl(BRELLNX_BINARY, BRELLNX_BINARY, BRELLNX_WINE_PREFIX, BRELLNX_WINE_HELPER, "hold",
          "scores.txt", "held", static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit ends the child without running the test program's exit
    // handlers or flushing its copied output buffers, which belong to the parent.
    _exit(127);
  }
  // Removing the ready file comes first, as the signal for the helper to let go; waiting first
  // could block for good. The wait then collects the child, so that it no longer has the file open
  // when the directory is removed.
  setup.cleanUp.push_back([ready, pid] {
    fs::remove(ready);
    waitpid(pid, nullptr, 0);
  });
  // The program may start only once the file is really held; otherwise it could open the screen
  // first and succeed.
  if (!waitForFile(ready)) setup.skipped = "the helper did not hold the file open";
}

// What a screen file holds afterwards.
struct Holds {
  // kAbsent and kEmpty are different outcomes: a screen that could not be opened leaves no file,
  // while one that was created but could not be written leaves a file of no bytes.
  enum Kind { kAbsent, kComplete, kEmpty, kUnchanged } kind;
};

struct Row {
  const char* name;  // a test name
  // Runs before the configuration and data are written to disk, so it can change or drop them in
  // the setup and prepare directories, mounts or other files itself.
  std::function<void(RowSetup&)> arrange;
  std::string error;      // after "brellnx: ", before the reason
  std::string reasonKey;  // the Windows reason that ends the error, if any
  int messages;           // progress messages shown: 0, 1 (MONO) or 2 (both)
  Holds::Kind mono;
  Holds::Kind ansi;
};

// The rows follow the course of a run: configuration, data, MONO screen, ANSI screen. A progress
// message appears before its screen is opened, so a MONO failure shows 1 message and an ANSI
// failure 2. A run stops at its first failure: MONO failures leave no ANSI screen, and ANSI
// failures leave the MONO screen complete.
const Row kRows[] = {
    {"NoConfiguration", [](RowSetup& s) { s.config.reset(); },
     "cannot open 'brellnx.cfg': ", "no-such-file", 0, Holds::kAbsent, Holds::kAbsent},
    {"FourItems", [](RowSetup& s) { s.config = "b\r\ns\r\nscores.txt\r\nscores.ans\r\n"; },
     "brellnx.cfg: an item is missing (five are needed)", "", 0, Holds::kAbsent, Holds::kAbsent},
    {"ConfigurationADirectory",
     [](RowSetup& s) {
       // Without this the test would try to write a file over the directory made on the next line.
       s.config.reset();
       fs::create_directory(s.dir / "brellnx.cfg");
     },
     "cannot open 'brellnx.cfg': ", "is-a-directory", 0, Holds::kAbsent, Holds::kAbsent},
    {"NoData", [](RowSetup& s) { s.data.reset(); }, "cannot open 'brellnx.dat': ", "no-such-file",
     0, Holds::kAbsent, Holds::kAbsent},
    {"EmptyData", [](RowSetup& s) { s.data = ""; }, "brellnx.dat: the file is empty", "", 0,
     Holds::kAbsent, Holds::kAbsent},
    {"MonoHeldOpenByAnotherProgram", holdMonoOpen, "cannot open 'scores.txt' for writing: ",
     "sharing-violation", 1, Holds::kUnchanged, Holds::kAbsent},
    {"MonoReadOnly",
     [](RowSetup& s) {
       writeFile(s.dir / "scores.txt", "an older screen\r\n");
       chmod((s.dir / "scores.txt").c_str(), 0444);
       s.expectedMono = "an older screen\r\n";
       if (geteuid() == 0) s.skipped = "Wine lets root write a read-only file";
     },
     "cannot open 'scores.txt' for writing: ", "access-denied", 1, Holds::kUnchanged,
     Holds::kAbsent},
    {"MonoInAMissingDirectory",
     [](RowSetup& s) {
       s.config = configWith("nowhere/scores.txt", "scores.ans");
       s.monoFile = "nowhere/scores.txt";
     },
     "cannot create 'nowhere/scores.txt': ", "no-such-directory", 1, Holds::kAbsent,
     Holds::kAbsent},
    {"MonoADirectory",
     [](RowSetup& s) {
       s.config = configWith("taken", "scores.ans");
       fs::create_directory(s.dir / "taken");
       // Looks inside the directory, to show that the screen was not put there under its usual
       // name.
       s.monoFile = "taken/scores.txt";
     },
     "cannot open 'taken' for writing: ", "is-a-directory", 1, Holds::kAbsent, Holds::kAbsent},
    {"MonoPathEmpty", [](RowSetup& s) { s.config = configWith("", "scores.ans"); },
     "cannot create a screen file: its path is empty", "", 1, Holds::kAbsent, Holds::kAbsent},
    {"MonoADosDeviceName",
     [](RowSetup& s) {
       s.config = configWith("LPT1:", "scores.ans");
       // The name an ordinary file would have if the device name were taken for a path.
       s.monoFile = "LPT1:";
     },
     "cannot create 'LPT1:': names a DOS device, which is not here", "", 1, Holds::kAbsent,
     Holds::kAbsent},
    {"MonoOnAFullDisk",
     [](RowSetup& s) {
       mountFullDisk(s);
       s.config = configWith("disk/scores.txt", "scores.ans");
       s.monoFile = "disk/scores.txt";
     },
     "cannot write 'disk/scores.txt': ", "disk-full", 1, Holds::kEmpty, Holds::kAbsent},
    {"AnsiInAMissingDirectory",
     [](RowSetup& s) {
       s.config = configWith("scores.txt", "nowhere/scores.ans");
       s.ansiFile = "nowhere/scores.ans";
     },
     "cannot create 'nowhere/scores.ans': ", "no-such-directory", 2, Holds::kComplete,
     Holds::kAbsent},
    {"AnsiADirectory",
     [](RowSetup& s) {
       s.config = configWith("scores.txt", "taken");
       fs::create_directory(s.dir / "taken");
       s.ansiFile = "taken/scores.ans";
     },
     "cannot open 'taken' for writing: ", "is-a-directory", 2, Holds::kComplete, Holds::kAbsent},
    {"AnsiPathEmpty", [](RowSetup& s) { s.config = configWith("scores.txt", ""); },
     "cannot create a screen file: its path is empty", "", 2, Holds::kComplete, Holds::kAbsent},
    {"AnsiOnAFullDisk",
     [](RowSetup& s) {
       mountFullDisk(s);
       s.config = configWith("scores.txt", "disk/scores.ans");
       s.ansiFile = "disk/scores.ans";
     },
     "cannot write 'disk/scores.ans': ", "disk-full", 2, Holds::kComplete, Holds::kEmpty},
};

// Names the row in GoogleTest's messages.
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// No value stands for anything that is not a regular file, whether missing or a directory; an
// existing empty file gives an empty string.
std::optional<std::string> contents(const fs::path& path) {
  if (!fs::is_regular_file(path)) return std::nullopt;
  return readFile(path);
}

// An optional without a value never equals a string, so a missing file fails each case but
// kAbsent. `before` matters only for kUnchanged, which no row expects of the ANSI screen; that is
// why its call passes "".
void expectHolds(const std::optional<std::string>& bytes, Holds::Kind holds,
                 const std::string& screen, const std::string& before, const char* what) {
  switch (holds) {
    case Holds::kAbsent:
      EXPECT_FALSE(bytes.has_value()) << what << " exists";
      break;
    case Holds::kComplete:
      EXPECT_EQ(bytes, screen) << what << " is not the complete screen";
      break;
    case Holds::kEmpty:
      EXPECT_EQ(bytes, "") << what << " is not empty";
      break;
    case Holds::kUnchanged:
      EXPECT_EQ(bytes, before) << what << " changed";
      break;
  }
}

class WineFailure : public testing::TestWithParam<Row> {};

TEST_P(WineFailure, SaysWhyAndLeavesTheFilesAsTheyShouldBe) {
  const Row& row = GetParam();
  RowSetup setup;
  row.arrange(setup);
  // Checked before the program is run; leaving here still destroys `setup`, which undoes whatever
  // the row had arranged.
  if (!setup.skipped.empty()) GTEST_SKIP() << setup.skipped;
  if (setup.config) writeFile(setup.dir / "brellnx.cfg", *setup.config);
  if (setup.data) writeFile(setup.dir / "brellnx.dat", *setup.data);

  const ProgramResult result = runWindowsProgram(setup.dir);
  const std::string reason = row.reasonKey.empty() ? "" : windowsReason(row.reasonKey);
  EXPECT_EQ(result.exitStatus, 1);
  // For NoData this is "brellnx: cannot open 'brellnx.dat': ", then the Windows reason for a
  // missing file, then CR LF. Rows without a reason key end right after their own text.
  EXPECT_EQ(result.err, "brellnx: " + row.error + reason + "\r\n") << "one line, in CR LF";
  std::string shown = kBanner;
  // The conditions build on each other: 0 leaves the banner alone, 1 adds the MONO message, and 2
  // passes both tests and adds the two in order.
  if (row.messages >= 1) shown += kMonoMessage;
  if (row.messages >= 2) shown += kAnsiMessage;
  EXPECT_EQ(result.out, shown);
  const fs::path golden = goldenFixture("full");
  expectHolds(contents(setup.dir / setup.monoFile), row.mono, readFile(golden / "scores.txt"),
              setup.expectedMono, "the MONO screen");
  expectHolds(contents(setup.dir / setup.ansiFile), row.ansi, readFile(golden / "scores.ans"), "",
              "the ANSI screen");
  // A failed run must leave its input as it was. Rows that dropped a file have nothing to compare,
  // and for ConfigurationADirectory there is only a directory at that path.
  if (setup.config) {
    EXPECT_EQ(readFile(setup.dir / "brellnx.cfg"), *setup.config) << "brellnx.cfg changed";
  }
  if (setup.data) {
    EXPECT_EQ(readFile(setup.dir / "brellnx.dat"), *setup.data) << "brellnx.dat changed";
  }
}

// The row's name ends the test's name, as in
// Rows/WineFailure.SaysWhyAndLeavesTheFilesAsTheyShouldBe/NoData, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, WineFailure, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

}  // namespace
}  // namespace brellnx::test
