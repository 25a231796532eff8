// brellnx --fix over the real binary on every target: the bytes before and after, the report,
// the status, and the files it keeps, makes and leaves alone.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/faulty_mount.h"
#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

std::string golden(const std::string& file) { return readFile(goldenFixture("full") / file); }

std::string withUnixLineEnds(std::string text) {
  std::erase(text, '\r');
  return text;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// Lines as standard output ends them on the target.
std::string lines(const std::vector<std::string>& each) {
  std::string text;
  for (const std::string& line : each) text += line + target().lineEnd();
  return text;
}

std::string nothing(const std::string& file) { return file + ": nothing to mend"; }

ProgramResult fix(const fs::path& dir, ProgramOptions options = {}) {
  options.arguments = {"--fix"};
  return runProgram(dir, options);
}

// The advice that a warning gives where --fix can mend what it warns of.
bool advisesFix(const std::string& err) { return err.find(" mends it (the old file") != err.npos; }

// Each row: the two files before and after, what --fix says, and its status. A file that
// changed is kept as its .bak, and one that did not is neither written nor kept. Afterwards no
// warning advises --fix, and a run on the files writes what the same text saved right writes.
TEST(FixOnDisk, MendsEachCaseAndSaysWhatItDid) {
  const std::string config = golden("brellnx.cfg");
  const std::string data = golden("brellnx.dat");
  const std::string montreal = replaced(data, "Detroit",
                                        "Montr\x82"
                                        "al");  // last week's
  struct Case {
    const char* label;
    std::string config;
    std::string data;
    std::string configAfter;
    std::string dataAfter;
    std::vector<std::string> report;
    // A screen path outside ASCII is made only where the system's locale can name it.
    bool runs = true;
  } cases[] = {
      {"nothing to mend",
       config,
       data,
       config,
       data,
       {nothing("brellnx.cfg"), nothing("brellnx.dat")}},
      {"LF line ends in both",
       withUnixLineEnds(config),
       withUnixLineEnds(data),
       config,
       data,
       {"brellnx.cfg: line ends made CR LF; the old file is brellnx.cfg.bak",
        "brellnx.dat: line ends made CR LF; the old file is brellnx.dat.bak"}},
      {"CR alone",
       config,
       replaced(data, "27\r\n", "27\r"),
       config,
       data,
       {nothing("brellnx.cfg"),
        "brellnx.dat: line ends made CR LF; the old file is brellnx.dat.bak"}},
      {"CR CR LF",
       config,
       replaced(data, "27\r\n", "27\r\r\n"),
       config,
       data,
       {nothing("brellnx.cfg"),
        "brellnx.dat: line ends made CR LF; the old file is brellnx.dat.bak"}},
      {"no line end after the last line",
       config,
       data.substr(0, data.size() - 2),
       config,
       data.substr(0, data.size() - 2),
       {nothing("brellnx.cfg"), nothing("brellnx.dat")}},
      {"a UTF-8 mark",
       "\xEF\xBB\xBF" + config,
       data,
       config,
       data,
       {"brellnx.cfg: the UTF-8 byte-order mark removed; the old file is brellnx.cfg.bak",
        nothing("brellnx.dat")}},
      {"UTF-16 LE with its mark, Notepad's Unicode",
       config,
       [&] {
         std::string text = "\xFF\xFE";
         for (const char c : montreal) text += std::string{c == '\x82' ? '\xE9' : c, '\0'};
         return text;
       }(),
       config,
       montreal,
       {nothing("brellnx.cfg"),
        "brellnx.dat: converted from UTF-16; the old file is brellnx.dat.bak"}},
      {"UTF-16 BE without a mark",
       config,
       [&] {
         std::string text;
         for (const char c : withUnixLineEnds(data)) text += std::string{'\0', c};
         return text;
       }(),
       config,
       data,
       {nothing("brellnx.cfg"),
        "brellnx.dat: converted from UTF-16, line ends made CR LF; the old file is "
        "brellnx.dat.bak"}},
      {"Montreal last week in 437, Quebec this week in Windows-1252",
       config,
       replaced(montreal, "Denver",
                "Qu\xE9"
                "bec"),
       config,
       replaced(montreal, "Denver",
                "Qu\x82"
                "bec"),
       {nothing("brellnx.cfg"),
        "brellnx.dat: 1 line converted from Windows-1252; the old file is brellnx.dat.bak"}},
      {"UTF-8 lines and a Windows-1252 line among code page 437",
       config,
       withUnixLineEnds(replaced(
           replaced(replaced(montreal, "Denver", "K\xC3\xB6ln"), "Buffalo", "Z\xC3\xBCrich"),
           "Chicago", "Malm\xF6 FF")),
       config,
       replaced(replaced(replaced(montreal, "Denver", "K\x94ln"), "Buffalo", "Z\x81rich"),
                "Chicago", "Malm\x94 FF"),
       {nothing("brellnx.cfg"),
        "brellnx.dat: 2 lines converted from UTF-8, 1 from Windows-1252, line ends made CR LF; "
        "the old file is brellnx.dat.bak"}},
      {"a code page 437 line that is also valid UTF-8",
       config,
       replaced(data, "Detroit", "\xC8\x82"),
       config,
       replaced(data, "Detroit", "\xC8\x82"),
       {nothing("brellnx.cfg"), nothing("brellnx.dat")}},
      {"a letter that code page 437 lacks",
       config,
       replaced(data, "Detroit", "\xC5\xA0iroki"),
       config,
       replaced(data, "Detroit", "Siroki"),
       {nothing("brellnx.cfg"),
        "brellnx.dat: 1 line converted from UTF-8; the old file is brellnx.dat.bak; line 25 held "
        "U+0160, which code page 437 lacks, now written 'S'"}},
      {"a line that mixes UTF-8 and code page 437",
       config,
       replaced(data, "Detroit", "K\xC3\xB6ln \x94"),
       config,
       replaced(data, "Detroit", "K\xC3\xB6ln \x94"),
       {nothing("brellnx.cfg"),
        "brellnx.dat: nothing to mend; line 25 mixes character sets and is left as it is: retype "
        "its letters outside ASCII in an editor set to code page 437"}},
      {"the screens' paths keep their bytes",
       "M\xC3\xBCnchen BBS\nx\nsc\xC3\xB6res.txt\nscores.ans\nWeek\n",
       data,
       "M\x81nchen BBS\r\nx\r\nsc\xC3\xB6res.txt\r\nscores.ans\r\nWeek\r\n",
       data,
       {"brellnx.cfg: 1 item converted from UTF-8, line ends made CR LF; the old file is "
        "brellnx.cfg.bak",
        nothing("brellnx.dat")},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", c.config);
    writeFile(dir / "brellnx.dat", c.data);
    const ProgramResult result = fix(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.out, lines(c.report));
    // A file that was mended gives no warning that --fix could have mended.
    if (c.config != c.configAfter || c.data != c.dataAfter) {
      EXPECT_FALSE(advisesFix(result.err)) << result.err;
    }
    EXPECT_EQ(readFile(dir / "brellnx.cfg"), c.configAfter);
    EXPECT_EQ(readFile(dir / "brellnx.dat"), c.dataAfter);
    for (const auto& [file, before, after] : {std::tuple{"brellnx.cfg", c.config, c.configAfter},
                                              {"brellnx.dat", c.data, c.dataAfter}}) {
      const fs::path backup = dir / (std::string(file) + ".bak");
      if (before == after) {
        EXPECT_FALSE(fs::exists(backup)) << file;
      } else {
        EXPECT_EQ(readFile(backup), before) << file;
      }
    }
    EXPECT_FALSE(fs::exists(dir / "brellnx.dat.tmp"));
    EXPECT_FALSE(fs::exists(dir / "brellnx.cfg.tmp"));
    if (!c.runs) continue;
    // The screens of the mended files are those of the same text saved right.
    ScopedTempDir right;
    writeFile(right / "brellnx.cfg", c.configAfter);
    writeFile(right / "brellnx.dat", c.dataAfter);
    const ProgramResult mendedRun = runProgram(dir.path()), rightRun = runProgram(right.path());
    EXPECT_EQ(mendedRun.exitStatus, 0) << mendedRun.err;
    EXPECT_EQ(rightRun.exitStatus, 0) << rightRun.err;
    for (const char* screen : {"scores.txt", "scores.ans"}) {
      if (fs::exists(right / screen)) {
        EXPECT_EQ(readFile(dir / screen), readFile(right / screen));
      }
    }
  }
}

// A second --fix finds nothing to mend, writes nothing, and leaves the .bak of the first.
TEST(FixOnDisk, ASecondFixChangesNothing) {
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  ASSERT_EQ(fix(dir.path()).exitStatus, 0);
  const auto before = directoryContents(dir.path());
  const ProgramResult again = fix(dir.path());
  EXPECT_EQ(again.exitStatus, 0);
  EXPECT_EQ(again.out, lines({nothing("brellnx.cfg"), nothing("brellnx.dat")}));
  EXPECT_EQ(directoryContents(dir.path()), before);
  EXPECT_EQ(readFile(dir / "brellnx.dat.bak"), edited);
}

// The name an editor gave is taken back: the hidden .txt of Notepad, and another letter case
// where the system tells it.
void expectRenamedFrom(const std::string& found) {
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / found, golden("brellnx.dat"));
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            lines({nothing("brellnx.cfg"), "brellnx.dat: renamed from '" + found + "'"}));
  EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"brellnx.cfg", "brellnx.dat"}));
}

TEST(FixOnDisk, RenamesTheHiddenTxtName) { expectRenamedFrom("brellnx.dat.txt"); }

TEST(FixOnDisk, RenamesAnotherLetterCase) {
  if (target().lacks(Feature::kCaseInsensitiveNames).empty()) {
    GTEST_SKIP() << "BRELLNX.DAT is brellnx.dat here: there is nothing to rename";
  }
  expectRenamedFrom("BRELLNX.DAT");
}

// An editor's brellnx.dat saved while --fix is held just before it renames brellnx.dat.txt
// is never written over: the rename fails, and both files stay as they are.
TEST(FixOnDisk, ARenameNeverReplacesAFileSavedMeanwhile) {
  BRELLNX_SKIP_UNLESS(Feature::kPreload);
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat.txt", "the old name's");
  ProgramOptions options;
  options.environment = target().delayingTheDataFile();
  options.environment.push_back("BRELLNX_DELAY_NAME=brellnx.dat.txt");
  options.environment.push_back("BRELLNX_DELAY_CALL=rename");
  options.whileRunning = [&](pid_t) {
    for (int i = 0; i < 500 && !fs::exists(dir / "delaying"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    writeFile(dir / "brellnx.dat", golden("brellnx.dat"));
  };
  const ProgramResult result = fix(dir.path(), options);
  EXPECT_TRUE(fs::exists(dir / "delaying")) << "never held";
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.err.starts_with("brellnx: cannot rename 'brellnx.dat.txt' to 'brellnx.dat': "))
      << result.err;
  EXPECT_EQ(readFile(dir / "brellnx.dat"), golden("brellnx.dat"));
  EXPECT_EQ(readFile(dir / "brellnx.dat.txt"), "the old name's");
}

// Last week's .bak is replaced; a .bak that is a directory is a failure that leaves the
// original as it was.
TEST(FixOnDisk, ReplacesLastWeeksBakAndFailsOnADirectory) {
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  for (const bool directory : {false, true}) {
    SCOPED_TRACE(directory ? "a .bak that is a directory" : "last week's .bak");
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
    writeFile(dir / "brellnx.dat", edited);
    if (directory) {
      fs::create_directory(dir / "brellnx.dat.bak");
    } else {
      writeFile(dir / "brellnx.dat.bak", "last week's");
    }
    const ProgramResult result = fix(dir.path());
    if (!directory) {
      EXPECT_EQ(result.exitStatus, 0) << result.err;
      EXPECT_EQ(readFile(dir / "brellnx.dat"), golden("brellnx.dat"));
      EXPECT_EQ(readFile(dir / "brellnx.dat.bak"), edited);
      continue;
    }
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_TRUE(
        result.err.starts_with("brellnx: cannot replace 'brellnx.dat' keeping the old "
                               "file as 'brellnx.dat.bak': "))
        << result.err;
    EXPECT_EQ(readFile(dir / "brellnx.dat"), edited);
    EXPECT_FALSE(fs::exists(dir / "brellnx.dat.tmp"));
  }
}

// A .bak that is a symbolic link is replaced by the old file, never written through.
TEST(FixOnDisk, ABakThatIsASymbolicLinkIsReplacedNotFollowed) {
  BRELLNX_SKIP_UNLESS(Feature::kSymbolicLinks);
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  writeFile(dir / "elsewhere", "keep");
  fs::create_symlink("elsewhere", dir / "brellnx.dat.bak");
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_FALSE(fs::is_symlink(dir / "brellnx.dat.bak"));
  EXPECT_EQ(readFile(dir / "brellnx.dat.bak"), edited);
  EXPECT_EQ(readFile(dir / "elsewhere"), "keep");
}

// A symbolic link is followed: its target is mended in its own directory, the .bak beside it.
TEST(FixOnDisk, FollowsASymbolicLink) {
  BRELLNX_SKIP_UNLESS(Feature::kSymbolicLinks);
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  fs::create_directory(dir / "weeks");
  writeFile(dir / "weeks" / "week1.dat", edited);
  fs::create_symlink("weeks/week1.dat", dir / "brellnx.dat");
  const ProgramResult linked = fix(dir.path());
  EXPECT_EQ(linked.exitStatus, 0) << linked.err;
  EXPECT_EQ(linked.out,
            lines({nothing("brellnx.cfg"),
                   "brellnx.dat: line ends made CR LF; the old file is 'weeks/week1.dat.bak'"}));
  EXPECT_TRUE(fs::is_symlink(dir / "brellnx.dat"));
  EXPECT_EQ(readFile(dir / "weeks" / "week1.dat"), golden("brellnx.dat"));
  EXPECT_EQ(readFile(dir / "weeks" / "week1.dat.bak"), edited);
}

// The same on every target, Windows under Wine too, where a link made here is a Linux one: its
// target is mended beside itself, and the link stays a link.
TEST(FixOnDisk, MendsALinksTargetInItsOwnDirectoryEverywhere) {
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  fs::create_directory(dir / "weeks");
  writeFile(dir / "weeks" / "week1.dat", edited);
  fs::create_symlink("weeks/week1.dat", dir / "brellnx.dat");
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(result.out.ends_with("week1.dat.bak'" + target().lineEnd())) << result.out;
  EXPECT_TRUE(fs::is_symlink(dir / "brellnx.dat"));
  EXPECT_EQ(readFile(dir / "weeks" / "week1.dat"), golden("brellnx.dat"));
  EXPECT_EQ(readFile(dir / "weeks" / "week1.dat.bak"), edited);
  EXPECT_EQ(listDirectory(dir.path()),
            (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "weeks"}));
}

// A file with a second name is refused: a replacement would leave that name with the old text.
TEST(FixOnDisk, RefusesASecondHardLink) {
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  fs::create_hard_link(dir / "brellnx.dat", dir / "copy.dat");
  const ProgramResult hard = fix(dir.path());
  EXPECT_EQ(hard.exitStatus, 1);
  EXPECT_EQ(hard.err,
            "brellnx: cannot mend 'brellnx.dat': it has 2 names (hard links), and the others would "
            "keep the old text; remove the other names, or mend it by hand" +
                target().lineEnd());
  EXPECT_EQ(readFile(dir / "brellnx.dat"), edited);
  EXPECT_EQ(readFile(dir / "copy.dat"), edited);
}

// A --fix killed between giving the old file its .bak name and putting the new file in place
// leaves the file with two names, the .bak one, and its temporary file. The next --fix takes
// that .bak name back, removes the temporary file, and mends.
TEST(FixOnDisk, RecoversFromAReplacementCutShort) {
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  fs::create_hard_link(dir / "brellnx.dat", dir / "brellnx.dat.bak");
  writeFile(dir / "brellnx.dat.tmp", golden("brellnx.dat"));
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out,
            lines({nothing("brellnx.cfg"),
                   "brellnx.dat: line ends made CR LF; the old file is brellnx.dat.bak"}));
  EXPECT_EQ(readFile(dir / "brellnx.dat"), golden("brellnx.dat"));
  EXPECT_EQ(readFile(dir / "brellnx.dat.bak"), edited);
  EXPECT_EQ(listDirectory(dir.path()),
            (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "brellnx.dat.bak"}));
}

// A renamed file that is then refused is still reported as renamed: the rename was done.
TEST(FixOnDisk, ARenameThenARefusalReportsTheRename) {
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat.txt", edited);
  fs::create_hard_link(dir / "brellnx.dat.txt", dir / "copy.dat");
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.out,
            lines({nothing("brellnx.cfg"), "brellnx.dat: renamed from 'brellnx.dat.txt'"}));
  EXPECT_TRUE(result.err.starts_with("brellnx: cannot mend 'brellnx.dat': it has 2 names"))
      << result.err;
  EXPECT_EQ(readFile(dir / "brellnx.dat"), edited);
}

// Beside a symbolic link's target the run lock does not reach: a temporary file there may be
// another board's --fix at work, and is neither removed nor written over.
TEST(FixOnDisk, LeavesATemporaryFileBesideALinksTarget) {
  BRELLNX_SKIP_UNLESS(Feature::kSymbolicLinks);
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  fs::create_directory(dir / "shared");
  writeFile(dir / "shared" / "scores.dat", edited);
  writeFile(dir / "shared" / "scores.dat.tmp", "another board's");
  fs::create_symlink("shared/scores.dat", dir / "brellnx.dat");
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "brellnx: cannot mend 'brellnx.dat': 'shared/scores.dat.tmp' is there, and may be "
            "another --fix's; remove it if no " +
                fixCommandWords() + " runs" + target().lineEnd());
  EXPECT_EQ(readFile(dir / "shared" / "scores.dat"), edited);
  EXPECT_EQ(readFile(dir / "shared" / "scores.dat.tmp"), "another board's");
  EXPECT_FALSE(fs::exists(dir / "shared" / "scores.dat.bak"));
}

// Where fs.protected_hardlinks refuses the .bak name as a second name (another user's file),
// the new file and the old one swap names in one step: brellnx.dat is never missing, even
// while --fix is held between its steps.
TEST(FixOnDisk, AnotherUsersFileIsNeverMissingItsName) {
  BRELLNX_SKIP_UNLESS(Feature::kOrdinaryUser);
  BRELLNX_SKIP_UNLESS(Feature::kPreload);
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file that another user mends";
  if (readFile("/proc/sys/fs/protected_hardlinks").substr(0, 1) != "1") {
    GTEST_SKIP() << "fs.protected_hardlinks is off: the .bak is a second name here";
  }
  ScopedTempDir dir;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  fs::permissions(dir.path(), fs::perms::all);
  fs::permissions(dir / "brellnx.dat", fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read | fs::perms::others_read);
  ProgramOptions options;
  options.asOrdinaryUser = true;
  options.environment = target().delayingTheDataFile();
  options.environment.push_back("BRELLNX_DELAY_NAME=brellnx.dat.tmp");
  options.environment.push_back("BRELLNX_DELAY_CALL=rename");
  bool named = false;
  options.whileRunning = [&](pid_t) {
    for (int i = 0; i < 500 && !fs::exists(dir / "delaying"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    named = fs::exists(dir / "brellnx.dat");
  };
  const ProgramResult result = fix(dir.path(), options);
  EXPECT_TRUE(fs::exists(dir / "delaying")) << "never held";
  EXPECT_TRUE(named) << "brellnx.dat was missing while --fix was held";
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dir / "brellnx.dat"), golden("brellnx.dat"));
  EXPECT_EQ(readFile(dir / "brellnx.dat.bak"), edited);
  EXPECT_FALSE(fs::exists(dir / "brellnx.dat.tmp"));
  fs::permissions(dir.path(), fs::perms::owner_all);
}

// A file that the board's software holds open without sharing it is not replaced, and the
// line says why in the system's words.
TEST(FixOnDisk, AFileHeldOpenElsewhereIsLeftAsItWas) {
  BRELLNX_SKIP_UNLESS(Feature::kShareModes);
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  const auto held = target().holdOpen(dir.path().string(), "brellnx.dat");
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.err.find(target().reason(OtherFailure::kSharingViolation)), std::string::npos)
      << result.err;
  EXPECT_EQ(readFile(dir / "brellnx.dat"), edited);
  EXPECT_FALSE(fs::exists(dir / "brellnx.dat.tmp"));
}

// A read-only file is refused on every system, and left as it was.
TEST(FixOnDisk, RefusesAReadOnlyFile) {
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  fs::permissions(dir / "brellnx.dat",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ProgramResult result = fix(dir.path());
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err,
            "brellnx: cannot mend 'brellnx.dat': it is read-only; make it writable, "
            "then run " +
                fixCommandWords() + target().lineEnd());
  EXPECT_EQ(readFile(dir / "brellnx.dat"), edited);
  EXPECT_EQ(listDirectory(dir.path()), (std::vector<std::string>{"brellnx.cfg", "brellnx.dat"}));
}

// A directory that refuses a new file fails at the temporary file, before anything changed. Root
// passes by every mode, so brellnx runs as an unprivileged user.
TEST(FixOnDisk, AReadOnlyDirectoryLeavesTheOriginalUntouched) {
  BRELLNX_SKIP_UNLESS(Feature::kOrdinaryUser);
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", edited);
  fs::permissions(dir / "brellnx.dat", fs::perms::all);
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  ProgramOptions options;
  options.asOrdinaryUser = true;
  const ProgramResult result = fix(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "brellnx: cannot create 'brellnx.dat.tmp': " +
                            target().reason(SystemFailure::kAccessDenied) + target().lineEnd());
  EXPECT_EQ(readFile(dir / "brellnx.dat"), edited);
  fs::permissions(dir.path(), fs::perms::owner_all);
}

// The mode is kept; an owner that the user who runs --fix cannot give the new file is named.
TEST(FixOnDisk, KeepsTheModeAndNamesAnOwnerNotKept) {
  BRELLNX_SKIP_UNLESS(Feature::kOrdinaryUser);
  if (geteuid() != 0) GTEST_SKIP() << "only root can make a file that nobody may write but not own";
  ScopedTempDir dir;
  writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "brellnx.dat", withUnixLineEnds(golden("brellnx.dat")));
  fs::permissions(dir.path(), fs::perms::all);
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
  fs::permissions(dir / "brellnx.dat", mode);
  ProgramOptions options;
  options.asOrdinaryUser = true;
  const ProgramResult result = fix(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(result.out, lines({nothing("brellnx.cfg"),
                               "brellnx.dat: line ends made CR LF; the old file is "
                               "brellnx.dat.bak; its owner and group could not be kept, and are "
                               "now this user's"}));
  EXPECT_EQ(fs::status(dir / "brellnx.dat").permissions(), mode);
  EXPECT_EQ(readFile(dir / "brellnx.dat"), golden("brellnx.dat"));
  fs::permissions(dir.path(), fs::perms::owner_all);
}

// A disk that fills while the mended file is written: the original stays as it was, and no
// temporary file is left.
TEST(FixOnDisk, AFullDiskLeavesTheOriginalUntouched) {
  ScopedTempDir dir;
  FaultyMount mount(FaultyMount::Fault::kRoomFor1K, dir / "backing", dir / "fuse");
  if (!mount.whyNot().empty()) GTEST_SKIP() << mount.whyNot();
  // More than the 1,024 bytes that the file system has room for.
  const std::string edited = withUnixLineEnds(golden("brellnx.dat")) + std::string(2000, 'x');
  writeFile(dir / "backing" / "brellnx.cfg", golden("brellnx.cfg"));
  writeFile(dir / "backing" / "brellnx.dat", edited);
  const ProgramResult result = fix(dir / "fuse");
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_TRUE(result.err.starts_with("brellnx: cannot write 'brellnx.dat.tmp': ")) << result.err;
  EXPECT_EQ(readFile(dir / "backing" / "brellnx.dat"), edited);
  EXPECT_EQ(listDirectory(dir / "backing"),
            (std::vector<std::string>{"brellnx.cfg", "brellnx.dat"}));
}

// Held at a known point, just before the temporary file is made: an edit saved there fails
// the mend and leaves the edit; a stop there leaves both files as they were.
TEST(FixOnDisk, AnEditOrAStopWhileHeldLeavesTheFilesWhole) {
  BRELLNX_SKIP_UNLESS(Feature::kPreload);
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "a stop" : "an edit");
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", golden("brellnx.cfg"));
    writeFile(dir / "brellnx.dat", edited);
    writeFile(dir / "brellnx.dat.tmp", "left by a --fix that was killed");
    ProgramOptions options;
    options.environment = target().delayingTheDataFile();
    options.environment.push_back("BRELLNX_DELAY_NAME=brellnx.dat.tmp");
    options.environment.push_back("BRELLNX_DELAY_SECONDS=2");
    options.whileRunning = [&](pid_t pid) {
      for (int i = 0; i < 500 && !fs::exists(dir / "delaying"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (stop) {
        kill(pid, SIGTERM);
      } else {
        writeFile(dir / "brellnx.dat", edited + "Saved meanwhile\n");
      }
    };
    const ProgramResult result = fix(dir.path(), options);
    EXPECT_TRUE(fs::exists(dir / "delaying")) << "never held";
    if (stop) {
      EXPECT_EQ(result.signal, SIGTERM) << result.err;
      EXPECT_EQ(readFile(dir / "brellnx.dat"), edited);
    } else {
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_EQ(result.err,
                "brellnx: brellnx.dat changed while it was being mended; run brellnx "
                "--fix again" +
                    target().lineEnd());
      EXPECT_EQ(readFile(dir / "brellnx.dat"), edited + "Saved meanwhile\n");
    }
    EXPECT_FALSE(fs::exists(dir / "brellnx.dat.bak"));
    EXPECT_FALSE(fs::exists(dir / "brellnx.dat.tmp")) << "the leftover was removed first";
  }
}

}  // namespace
}  // namespace brellnx::test
