// Screen paths that name something other than a plain new file, over the real binary on every
// target: DOS device names, links, closed standard streams, and names in code page 437
// whatever the system's own code page. A run and --check agree on each.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/faulty_mount.h"
#include "support/program.h"
#include "support/screen_texts.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

std::string golden(const std::string& file) { return readFile(goldenFixture("full") / file); }

// How a run on the row's MONO path ends: complete with the screen in `file`, complete with no
// file made (a device took it), or failed with `error` and no MONO screen.
struct Outcome {
  enum Kind { kWritten, kTaken, kFailed } kind;
  std::string file = {};   // kWritten: where the screen is, in the directory
  std::string error = {};  // kFailed: after "brellnx: ", before the system's reason
  std::optional<SystemFailure> reason = {};
  std::string after = {};  // after the reason

  std::string line() const {
    return "brellnx: " + error + (reason ? target().reason(*reason) : "") + after +
           target().lineEnd();
  }
};

struct NameRow {
  const char* name;
  std::string path;  // the MONO screen's
  std::optional<Feature> needs;
  Outcome outcome;
};
void PrintTo(const NameRow& row, std::ostream* out) { *out << row.name; }

Outcome refusedDevice(const std::string& path) {
  return {Outcome::kFailed, "",
          "cannot create '" + path + "': names a DOS device, which is not here"};
}

// What the directory holds: each file's bytes, and where each link points.
std::map<std::string, std::string> snapshot(const ScopedTempDir& dir) {
  std::map<std::string, std::string> held;
  for (const std::string& name : listDirectory(dir.path())) {
    held[name] = fs::is_symlink(dir / name) ? "-> " + fs::read_symlink(dir / name).string()
                                            : readFile(dir / name);
  }
  return held;
}

// Standard error without --check's notes of what the screens cut, which the fixture has.
std::string withoutNotes(const std::string& err) {
  std::string kept;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
    const std::string line = err.substr(at, end - at);
    if (!line.starts_with("brellnx: note: ")) kept += line;
    at = end;
  }
  return kept;
}

// The run, and --check before it, which must agree and write nothing.
void expectRunAndCheck(const ScopedTempDir& dir, const Outcome& outcome,
                       const std::vector<std::string>& made,
                       const std::vector<std::string>& environment = {}) {
  const auto before = snapshot(dir);
  ProgramOptions check, run;
  check.environment = run.environment = environment;
  check.arguments = {"--check"};
  const ProgramResult checked = runProgram(dir.path(), check);
  EXPECT_EQ(checked.exitStatus, outcome.kind == Outcome::kFailed ? 1 : 0) << "--check";
  EXPECT_EQ(withoutNotes(checked.err), outcome.kind == Outcome::kFailed ? outcome.line() : "")
      << "--check";
  EXPECT_EQ(snapshot(dir), before) << "--check changed the directory";

  const ProgramResult result = runProgram(dir.path(), run);
  std::vector<std::string> names = {"brellnx.cfg", "brellnx.dat"};
  if (outcome.kind == Outcome::kFailed) {
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, outcome.line());
  } else {
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.err, "");
    names.push_back("scores.ans");
    EXPECT_EQ(readFile(dir / "scores.ans"), golden("scores.ans"));
  }
  if (outcome.kind == Outcome::kWritten) {
    EXPECT_EQ(readFile(dir / outcome.file), golden("scores.txt")) << outcome.file;
  }
  names.insert(names.end(), made.begin(), made.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(listDirectory(dir.path()), names);
}

// A DOS device name with a colon is refused alike everywhere, in any letter case and with an
// extension; without the colon it is the device on Windows and an ordinary file on POSIX.
class DeviceName : public testing::TestWithParam<NameRow> {};

TEST_P(DeviceName, MeansTheSameToARunAndToCheck) {
  const NameRow& row = GetParam();
  if (row.needs) {
    BRELLNX_SKIP_UNLESS(*row.needs);
  }
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith(row.path, "scores.ans"));
  std::vector<std::string> made;
  if (row.outcome.kind == Outcome::kWritten) made.push_back(row.outcome.file);
  expectRunAndCheck(dir, row.outcome, made);
}

const NameRow kDeviceNames[] = {
    {"ComWithAColon", "COM3:", std::nullopt, refusedDevice("COM3:")},
    {"ComInLowerCaseWithAnExtensionAndAColon", "com3.txt:", std::nullopt,
     refusedDevice("com3.txt:")},
    {"NulWithAColon", "NUL:", std::nullopt, refusedDevice("NUL:")},
    {"NulWithAnExtensionAndAColon", "nul.txt:", std::nullopt, refusedDevice("nul.txt:")},
    {"ConWithAColon", "CON:", std::nullopt, refusedDevice("CON:")},
    {"AuxWithAColon", "aux:", std::nullopt, refusedDevice("aux:")},
    {"PrnWithAColon", "PRN:", std::nullopt, refusedDevice("PRN:")},
    {"LptNineWithAColon", "lpt9:", std::nullopt, refusedDevice("lpt9:")},
    {"AbsentComIsRefusedByWindows",
     "COM3",
     Feature::kDosDevices,
     {Outcome::kFailed, "", "cannot open 'COM3' for writing: ", SystemFailure::kNoSuchFile}},
    {"AbsentLptWithAnExtensionIsRefusedByWindows",
     "lpt1.txt",
     Feature::kDosDevices,
     {Outcome::kFailed, "", "cannot open 'lpt1.txt' for writing: ", SystemFailure::kNoSuchFile}},
    {"NulTakesTheScreenOnWindows", "NUL", Feature::kDosDevices, {Outcome::kTaken}},
    {"ComIsAFileOnPosix", "COM3", Feature::kFilesNamedLikeDevices, {Outcome::kWritten, "COM3"}},
    {"NulIsAFileOnPosix", "NUL", Feature::kFilesNamedLikeDevices, {Outcome::kWritten, "NUL"}},
};

INSTANTIATE_TEST_SUITE_P(Names, DeviceName, testing::ValuesIn(kDeviceNames),
                         [](const testing::TestParamInfo<NameRow>& row) { return row.param.name; });

// A screen path that is a link to a missing file makes the file through the link, as a
// shell's > does; a link into a missing directory fails as that directory's absence does.
TEST(Links, ALinkToAMissingFileIsFollowedByARunAndByCheck) {
  BRELLNX_SKIP_UNLESS(Feature::kSymbolicLinks);
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("scores.txt", "scores.ans"));
  fs::create_symlink("real.txt", dir / "scores.txt");
  expectRunAndCheck(dir, {Outcome::kWritten, "real.txt"}, {"real.txt", "scores.txt"});
  EXPECT_TRUE(fs::is_symlink(dir / "scores.txt")) << "the link is still a link";
}

// However many links lead there, up to the 40 that one open follows.
TEST(Links, ALinkIntoAMissingDirectoryFailsForTheDirectory) {
  BRELLNX_SKIP_UNLESS(Feature::kSymbolicLinks);
  for (const int links : {1, 40}) {
    SCOPED_TRACE(std::to_string(links) + " links");
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith("scores.txt", "scores.ans"));
    std::vector<std::string> names = {"scores.txt"};
    for (int link = 1; link < links; ++link) names.push_back("link" + std::to_string(link));
    for (std::size_t at = 0; at < names.size(); ++at) {
      fs::create_symlink(at + 1 < names.size() ? names[at + 1] : "nowhere/real.txt",
                         dir / names[at]);
    }
    expectRunAndCheck(dir,
                      {Outcome::kFailed, "", "cannot create 'scores.txt': ",
                       SystemFailure::kNoSuchDirectory, " (there is no directory 'nowhere')"},
                      names);
  }
}

// The directory that is missing is named however short its name, and when it is right under
// the root, where the look up the path stops.
TEST(MissingDirectories, OneOfOneLetterOrRightUnderTheRootIsNamed) {
  const std::string underTheRoot = "/brellnx-no-such-directory-" + std::to_string(getpid());
  ASSERT_FALSE(fs::exists(underTheRoot));
  for (const std::string& directory : {std::string("m"), underTheRoot}) {
    SCOPED_TRACE(directory);
    ScopedTempDir dir;
    copyFixture("full", dir);
    const std::string path = directory + "/scores.txt";
    writeFile(dir / "brellnx.cfg", configWith(path, "scores.ans"));
    expectRunAndCheck(
        dir,
        {Outcome::kFailed, "", "cannot create '" + path + "': ", SystemFailure::kNoSuchDirectory,
         " (there is no directory '" + directory + "')"},
        {});
  }
}

// A standard descriptor that brellnx starts with closed is the null device to it, so that no
// screen file takes its number and nothing meant for the stream lands in a screen.
class ClosedStandardStreams : public testing::TestWithParam<std::vector<int>> {};

TEST_P(ClosedStandardStreams, LeaveTheScreensAsTheyShouldBe) {
  BRELLNX_SKIP_UNLESS(Feature::kClosedStandardStreams);
  ScopedTempDir dir;
  copyFixture("full", dir);
  ProgramOptions options;
  options.closed = GetParam();
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  expectFixtureWritten("full", dir);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, ClosedStandardStreams,
                         testing::Values(std::vector<int>{2}, std::vector<int>{1},
                                         std::vector<int>{0}, std::vector<int>{0, 1, 2}),
                         [](const testing::TestParamInfo<std::vector<int>>& row) {
                           std::string name = "Closed";
                           for (const int fd : row.param) name += std::to_string(fd);
                           return name;
                         });

// The locale `name` (say de_DE.UTF-8), made from the system's sources into a directory of the
// test's own, so that nothing is installed; empty when it cannot be made here.
std::string makeLocale(const ScopedTempDir& dir, const std::string& name) {
  const std::string language = name.substr(0, name.find('.'));
  const std::string command = "localedef -i " + language + " -f UTF-8 " +
                              shellQuote((dir / name).string()) + " >/dev/null 2>&1";
  return system(command.c_str()) == 0 ? (dir / name).string() : "";
}

// A path's bytes are code page 437 whatever the system's code page: on Windows, whose OEM code
// page follows the locale under Wine (850, 866, 932), they make the same name as with 437, and
// on POSIX the name is the bytes as they stand.
class CodePage437Path : public testing::TestWithParam<std::string> {};

TEST_P(CodePage437Path, MakesTheSameNameInEveryLocale) {
  ScopedTempDir locales;
  const std::string locale = GetParam();
  ProgramOptions options;
  if (locale != "C.UTF-8") {
    if (makeLocale(locales, locale).empty()) {
      GTEST_SKIP() << "cannot make the locale " << locale << " here (apt-get install locales)";
    }
    options.environment = {"LOCPATH=" + locales.path().string()};
  }
  options.environment.push_back("LANG=" + locale);
  options.environment.push_back("LC_ALL=" + locale);
  ScopedTempDir dir;
  copyFixture("full", dir);
  const std::string path = "m\x9Bn\x84.txt";  // the cent sign and a-umlaut in 437, not in 850
  writeFile(dir / "brellnx.cfg", configWith(path, "scores.ans"));
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string name = target().diskName(path);
  std::vector<std::string> names = {"brellnx.cfg", "brellnx.dat", "scores.ans", name};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(listDirectory(dir.path()), names);
  EXPECT_EQ(readFile(dir / name), golden("scores.txt"));
}

// A device name's letters are compared as ASCII letters, in every locale alike: in Turkish,
// the capital of 'i' is a dotted capital, and the C library's toupper leaves 'i' as it is.
TEST(DeviceNameInTurkish, IsRefusedByARunAndByCheckAlike) {
  ScopedTempDir locales;
  const std::string locale = "tr_TR.UTF-8";
  if (makeLocale(locales, locale).empty()) {
    GTEST_SKIP() << "cannot make the locale " << locale << " here (apt-get install locales)";
  }
  const std::vector<std::string> environment = {"LOCPATH=" + locales.path().string(),
                                                "LANG=" + locale};
  for (const std::string path : {"pipe:scores.txt", "Pipe.txt:", "kybd:"}) {
    SCOPED_TRACE(path);
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith(path, "scores.ans"));
    expectRunAndCheck(dir, refusedDevice(path), {}, environment);
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, CodePage437Path,
                         testing::Values("C.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8", "ja_JP.UTF-8"),
                         [](const testing::TestParamInfo<std::string>& row) {
                           std::string name = row.param.substr(0, row.param.find('.'));
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

// An input file missing from the current directory, as each run and --check says it: the
// line that ends standard error, and their status.
struct MissingInputSeen {
  std::string run, check;
};

MissingInputSeen missingInputLines(const fs::path& dir) {
  MissingInputSeen seen;
  for (const bool checking : {false, true}) {
    ProgramOptions options;
    if (checking) options.arguments = {"--check"};
    const ProgramResult result = runProgram(dir, options);
    EXPECT_EQ(result.exitStatus, 1) << (checking ? "--check" : "the run");
    const std::size_t at = result.err.rfind("brellnx: ");
    (checking ? seen.check : seen.run) = at == std::string::npos ? "" : result.err.substr(at);
  }
  return seen;
}

// Notepad, with the extension hidden as Windows hides it, saves brellnx.dat as brellnx.dat.txt:
// the failure names that file and how to rename it, and the command, followed literally in the
// board's directory, mends it. Another extension is more likely a copy, and gets no advice.
TEST(InputNames, AnInputSavedWithAHiddenTxtExtensionIsNamedWithItsRename) {
  for (const char* extension : {".txt", ".bak"}) {
    SCOPED_TRACE(extension);
    ScopedTempDir dir;
    copyFixture("full", dir);
    const std::string kept = std::string("brellnx.dat") + extension;
    fs::rename(dir / "brellnx.dat", dir / kept);
    const std::string missing = "brellnx: cannot open 'brellnx.dat' in '" +
                                target().nativePath(fs::canonical(dir.path()).string()) +
                                "': " + target().reason(SystemFailure::kNoSuchFile);
    const MissingInputSeen seen = missingInputLines(dir.path());
    EXPECT_EQ(seen.check, seen.run);
    if (std::string(extension) != ".txt") {
      EXPECT_EQ(seen.run, missing + target().lineEnd());
      continue;
    }
    const std::string lead = missing +
                             "; 'brellnx.dat.txt' is there, a name whose extension an editor "
                             "added and the system may hide: rename it to 'brellnx.dat' with "
                             "this command: ";
    ASSERT_TRUE(seen.run.starts_with(lead)) << seen.run;
    const std::string fix = "; " + fixCommandWords() + " renames it";
    ASSERT_TRUE(seen.run.ends_with(fix + target().lineEnd())) << seen.run;
    const std::string command = seen.run.substr(
        lead.size(), seen.run.size() - lead.size() - fix.size() - target().lineEnd().size());
    ProgramOptions mending;
    if (target().lacks(Feature::kShellRemedies).empty()) {
      mending.program = {"/bin/sh", "-c", command};
    } else {
      BRELLNX_SKIP_UNLESS(Feature::kBatchFiles);
      writeFile(dir / "mend.bat", command + "\r\n");
      mending.program = target().commandInterpreter();
      mending.program.push_back(target().nativePath(dir / "mend.bat"));
    }
    EXPECT_EQ(runProgram(dir.path(), mending).exitStatus, 0) << command;
    EXPECT_EQ(readFile(dir / "brellnx.dat"), golden("brellnx.dat")) << command;
    EXPECT_FALSE(fs::exists(dir / kept)) << command;
    const ProgramResult run = runProgram(dir.path());
    EXPECT_EQ(run.exitStatus, 0) << run.err;
  }
}

// A brellnx.cfg that is found and holds too few items fails for that, with no hint of a name
// in other letters beside it: on a file system whose letter case does not count, the file in
// capitals is the one that was read.
TEST(InputNames, AShortConfigurationBesideOneInCapitalsGetsNoNamingHint) {
  const bool caseCounts = !target().lacks(Feature::kCaseInsensitiveNames).empty();
  ScopedTempDir dir;
  copyFixture("full", dir);
  const std::string threeItems = "Board\r\nspare\r\nscores.txt\r\n";
  if (caseCounts) {
    fs::rename(dir / "brellnx.cfg", dir / "BRELLNX.CFG");
    writeFile(dir / "brellnx.cfg", threeItems);
  } else {
    fs::remove(dir / "brellnx.cfg");
    writeFile(dir / "BRELLNX.CFG", threeItems);
  }
  const std::string line =
      "brellnx: brellnx.cfg holds 3 items; five are needed: the board's name, a spare item, the "
      "MONO screen's path, the ANSI screen's path and the \"Scores from\" text" +
      target().lineEnd();
  const MissingInputSeen seen = missingInputLines(dir.path());
  EXPECT_EQ(seen.run, line);
  EXPECT_EQ(seen.check, line);
}

// The current directory's name, however long, is what a missing input's failure names: a
// path longer than the 256 bytes first asked for.
TEST(InputNames, AMissingInputNamesACurrentDirectoryOfAnyLength) {
  BRELLNX_SKIP_UNLESS(Feature::kLongCurrentDirectory);
  ScopedTempDir dir;
  fs::path deep = dir.path();
  for (int level = 0; level < 6; ++level) deep /= std::string(60, static_cast<char>('a' + level));
  fs::create_directories(deep);
  copyFixture("full", dir);
  fs::rename(dir / "brellnx.cfg", deep / "brellnx.cfg");
  const std::string line = "brellnx: cannot open 'brellnx.dat' in '" +
                           target().nativePath(fs::canonical(deep).string()) +
                           "': " + target().reason(SystemFailure::kNoSuchFile) + target().lineEnd();
  ASSERT_GT(fs::canonical(deep).string().size(), 255u);
  const MissingInputSeen seen = missingInputLines(deep);
  EXPECT_EQ(seen.run, line);
  EXPECT_EQ(seen.check, line);
}

// A current directory that cannot be listed leaves the open's own failure standing: no
// directory name is guessed at, and no name beside it.
TEST(InputNames, AnUnreadableCurrentDirectoryLeavesTheOpenFailureStanding) {
  BRELLNX_SKIP_UNLESS(Feature::kRefusingModes);
  ScopedTempDir dir;
  chmod(dir.path().c_str(), 0777);
  fs::create_directory(dir / "board");
  copyFixture("full", dir);
  fs::rename(dir / "brellnx.cfg", dir / "board" / "brellnx.cfg");
  chmod((dir / "board").c_str(), 0711);  // searched, never listed
  ProgramOptions options;
  options.asOrdinaryUser = target().lacks(Feature::kOrdinaryUser).empty();
  for (const bool checking : {false, true}) {
    if (checking) options.arguments = {"--check"};
    const ProgramResult result = runProgram(dir / "board", options);
    // A run cannot open a directory that it may not read, to lock it, and says so.
    const std::string noLock =
        checking ? ""
                 : withRunDirectory(
                       "brellnx: warning: cannot lock {dir} so that runs there take "
                       "turns: " +
                           target().reason(SystemFailure::kAccessDenied) +
                           "; this run goes on without the lock, and a run there "
                           "at the same time can mix its screens with this one's",
                       dir / "board") +
                       target().lineEnd();
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.err, noLock + "brellnx: cannot open 'brellnx.dat': " +
                              target().reason(SystemFailure::kNoSuchFile) + target().lineEnd())
        << (checking ? "--check" : "the run");
  }
  chmod((dir / "board").c_str(), 0755);
}

// A current directory whose listing fails part way (its disk or server fails after the first
// entries) leaves the open's own failure standing: what was listed before the failure is no
// ground for a hint, not even the brellnx.dat.txt among it.
TEST(InputNames, AListingThatFailsPartWayLeavesTheOpenFailureStanding) {
  BRELLNX_SKIP_UNLESS(Feature::kListingErrorsReported);
  ScopedTempDir dir;
  copyFixture("full", dir);
  const FaultyMount mount(FaultyMount::Fault::kFailingListings, dir / "backing", dir / "board");
  if (!mount.whyNot().empty()) GTEST_SKIP() << mount.whyNot();
  fs::rename(dir / "brellnx.cfg", dir / "backing" / "brellnx.cfg");
  fs::rename(dir / "brellnx.dat", dir / "backing" / "brellnx.dat.txt");
  const std::string line =
      "brellnx: cannot open 'brellnx.dat': " + target().reason(SystemFailure::kNoSuchFile) +
      target().lineEnd();
  const MissingInputSeen seen = missingInputLines(dir / "board");
  EXPECT_EQ(seen.run, line);
  EXPECT_EQ(seen.check, line);
}

}  // namespace
}  // namespace brellnx::test
