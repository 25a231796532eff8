// fixOnce on fakes: which files --fix writes, renames and keeps, what it reports, and how it
// ends. What only a real file system shows (modes, links, a full disk, an edit saved while it
// runs, a stop) is in tests/fix_test.cpp.

#include "run/fix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/host_system.h"
#include "support/fake_current_directory.h"
#include "support/fake_file_system.h"
#include "support/stop_checks.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

std::string golden(const std::string& file) { return readFile(goldenFixture("full") / file); }

std::string withUnixLineEnds(std::string text) {
  std::erase(text, '\r');
  return text;
}

struct FakeFix {
  FakeFileSystem files;
  FakeCurrentDirectory directory;
  StopAt stops;
  std::vector<std::string> report;
  std::vector<std::string> warnings;
  std::vector<std::string> failures;

  explicit FakeFix(std::size_t stopAt = 0) : stops(stopAt) {
    files.files["brellnx.cfg"].bytes = golden("brellnx.cfg");
    files.files["brellnx.dat"].bytes = golden("brellnx.dat");
  }

  RunOutcome go() {
    directory.names.emplace();
    for (const auto& [name, file] : files.files) directory.names->push_back(name);
    FixServices services{
        .files = files,
        .directory = directory,
        .stops = stops,
        .report = [this](std::string_view line) { report.emplace_back(line); },
        .reportFailure = [this](std::string_view line) { failures.emplace_back(line); },
        .reportWarning = [this](std::string_view line) { warnings.emplace_back(line); }};
    return fixOnce(services);
  }

  bool wrote() const {
    return std::any_of(files.calls.begin(), files.calls.end(),
                       [](const std::string& call) { return call.starts_with("write"); });
  }
};

TEST(Fix, NothingToMendWritesNothing) {
  FakeFix fix;
  EXPECT_EQ(fix.go(), RunOutcome::kComplete);
  EXPECT_EQ(fix.report, (std::vector<std::string>{"brellnx.cfg: nothing to mend\n",
                                                  "brellnx.dat: nothing to mend\n"}));
  EXPECT_FALSE(fix.wrote());
  EXPECT_FALSE(fix.files.files.contains("brellnx.dat.bak"));
  // The check's notes of the names that the screens cut, and no warning.
  for (const std::string& line : fix.warnings) EXPECT_TRUE(line.starts_with("brellnx: note:"));
}

// The mended file is written under its temporary name and put in the original's place, which
// is kept as the .bak; a second --fix finds nothing to mend and leaves that .bak alone.
TEST(Fix, MendsWritesBesideAndKeepsTheOldFile) {
  FakeFix fix;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  fix.files.files["brellnx.dat"].bytes = edited;
  EXPECT_EQ(fix.go(), RunOutcome::kComplete);
  EXPECT_EQ(fix.report,
            (std::vector<std::string>{
                "brellnx.cfg: nothing to mend\n",
                "brellnx.dat: line ends made CR LF; the old file is brellnx.dat.bak\n"}));
  EXPECT_EQ(fix.files.files["brellnx.dat"].bytes, golden("brellnx.dat"));
  EXPECT_EQ(fix.files.files["brellnx.dat.bak"].bytes, edited);
  EXPECT_FALSE(fix.files.files.contains("brellnx.dat.tmp"));
  const auto at =
      std::find(fix.files.calls.begin(), fix.files.calls.end(), "remove brellnx.dat.tmp");
  ASSERT_NE(at, fix.files.calls.end()) << "a leftover temporary file is removed first";
  EXPECT_EQ(*(at + 1), "write-replacement brellnx.dat.tmp");
  EXPECT_EQ(*(at + 2), "replace brellnx.dat keeping brellnx.dat.bak");

  FakeFix again;
  again.files = fix.files;
  again.files.calls.clear();
  EXPECT_EQ(again.go(), RunOutcome::kComplete);
  EXPECT_FALSE(again.wrote());
  EXPECT_EQ(again.files.files["brellnx.dat.bak"].bytes, edited);
}

TEST(Fix, TheReportSaysWhatWasDone) {
  struct Case {
    const char* label;
    std::string config;
    std::string data;
    std::vector<std::string> report;
  } cases[] = {
      {"UTF-8 and Windows-1252 lines among code page 437 ones",
       golden("brellnx.cfg"),
       "K\xC3\xB6ln\r\n1\r\nZ\xC3\xBCrich\r\n2\r\nMalm\xF6 FF\r\n3\r\nMontr\x82"
       "al\n4\n",
       {"brellnx.cfg: nothing to mend\n",
        "brellnx.dat: 2 lines converted from UTF-8, 1 from Windows-1252, line ends made CR LF; "
        "the old file is brellnx.dat.bak\n"}},
      {"one item of brellnx.cfg, and a letter that code page 437 lacks",
       "\xEF\xBB\xBF\xC5\xA0iroki BBS\r\n\r\na.txt\r\nb.ans\r\nWeek 1\r\n",
       golden("brellnx.dat"),
       {"brellnx.cfg: the UTF-8 byte-order mark removed, 1 item converted from UTF-8; the old "
        "file is brellnx.cfg.bak; line 1 held U+0160, which code page 437 lacks, now written "
        "'S'\n",
        "brellnx.dat: nothing to mend\n"}},
      {"a mixed line, left and named",
       golden("brellnx.cfg"),
       "K\xC3\xB6ln \x94\r\n1\r\nTeam\xBA\r\n2\r\n",
       {"brellnx.cfg: nothing to mend\n",
        "brellnx.dat: nothing to mend; line 1 mixes character sets and is left as it is: retype "
        "its letters outside ASCII in an editor set to code page 437; left as code page 437; "
        "look at line 3\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFix fix;
    fix.files.files["brellnx.cfg"].bytes = c.config;
    fix.files.files["brellnx.dat"].bytes = c.data;
    fix.go();
    EXPECT_EQ(fix.report, c.report);
  }
}

// An editor's name for the file is taken back, and the file then mended as any other.
TEST(Fix, RenamesTheNameAnEditorGave) {
  for (const char* found : {"brellnx.dat.txt", "BRELLNX.DAT"}) {
    SCOPED_TRACE(found);
    FakeFix fix;
    fix.files.files.erase("brellnx.dat");
    fix.files.files[found].bytes = withUnixLineEnds(golden("brellnx.dat"));
    EXPECT_EQ(fix.go(), RunOutcome::kComplete);
    EXPECT_EQ(fix.report.back(), "brellnx.dat: renamed from '" + std::string(found) +
                                     "', line ends made CR LF; the old file is brellnx.dat.bak\n");
    EXPECT_EQ(fix.files.files["brellnx.dat"].bytes, golden("brellnx.dat"));
    EXPECT_FALSE(fix.files.files.contains(found));
  }
}

TEST(Fix, RefusesWhatAReplacementWouldBreak) {
  const std::string fixWords =
      hostSystem() == HostSystem::kPosix ? "brellnx --fix" : "brellnx /fix";
  struct Case {
    const char* label;
    std::function<void(FakeFileSystem&)> make;
    std::string failure;
  } cases[] = {
      {"a second hard link", [](FakeFileSystem& fs) { fs.links["brellnx.dat"] = 2; },
       "brellnx: cannot mend 'brellnx.dat': it has 2 names (hard links), and the others would "
       "keep the old text; remove the other names, or mend it by hand\n"},
      {"a read-only file", [](FakeFileSystem& fs) { fs.readOnly.insert("brellnx.dat"); },
       "brellnx: cannot mend 'brellnx.dat': it is read-only; make it writable, then run " +
           fixWords + "\n"},
      {"a full disk", [](FakeFileSystem& fs) { fs.roomLeft = 10; },
       "brellnx: cannot write 'brellnx.dat.tmp': No space left on device\n"},
      {"an edit saved meanwhile",
       [](FakeFileSystem& fs) {
         fs.beforeCall = [&fs](const std::string& call) {
           if (call == "write-replacement brellnx.dat.tmp") fs.files["brellnx.dat"].bytes += "x";
         };
       },
       "brellnx: brellnx.dat changed while it was being mended; run " + fixWords + " again\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeFix fix;
    const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
    fix.files.files["brellnx.dat"].bytes = edited;
    c.make(fix.files);
    EXPECT_EQ(fix.go(), RunOutcome::kFailed);
    EXPECT_EQ(fix.failures, std::vector<std::string>{c.failure});
    EXPECT_FALSE(fix.files.files.contains("brellnx.dat.bak"));
    EXPECT_FALSE(fix.files.files.contains("brellnx.dat.tmp"));
    EXPECT_TRUE(fix.files.files["brellnx.dat"].bytes.starts_with(edited));
  }
}

// A temporary name that no longer holds the file written there (another --fix made its own
// there meanwhile) is neither put in the original's place nor removed.
TEST(Fix, ATemporaryFileTakenMeanwhileIsLeftToItsMaker) {
  FakeFix fix;
  const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
  fix.files.files["brellnx.dat"].bytes = edited;
  fix.files.beforeIdentityOfName = [&](const std::string& path) {
    if (path == "brellnx.dat.tmp") fix.files.files[path] = {.bytes = "another's"};
  };
  EXPECT_EQ(fix.go(), RunOutcome::kFailed);
  const std::string fixWords =
      hostSystem() == HostSystem::kPosix ? "brellnx --fix" : "brellnx /fix";
  EXPECT_EQ(fix.failures, std::vector<std::string>{
                              "brellnx: cannot mend 'brellnx.dat': 'brellnx.dat.tmp' is there, "
                              "and may be another --fix's; remove it if no " +
                              fixWords + " runs\n"});
  EXPECT_EQ(fix.files.files["brellnx.dat"].bytes, edited);
  EXPECT_EQ(fix.files.files["brellnx.dat.tmp"].bytes, "another's");
  EXPECT_FALSE(fix.files.files.contains("brellnx.dat.bak"));
}

// An owner or extended attributes that the new file could not be given are named.
TEST(Fix, SaysWhatOfTheFileCouldNotBeKept) {
  FakeFix fix;
  fix.files.files["brellnx.dat"].bytes = withUnixLineEnds(golden("brellnx.dat"));
  fix.files.notKept = {.owner = true, .attributes = true, .written = {}};
  fix.go();
  EXPECT_EQ(fix.report.back(),
            "brellnx.dat: line ends made CR LF; the old file is brellnx.dat.bak; its owner and "
            "group could not be kept, and are now this user's; its extended attributes (ACLs "
            "among them) could not be kept\n");
}

// A read-only file or one with other names that needs nothing is no failure.
TEST(Fix, AFileWithNothingToMendIsNeverRefused) {
  FakeFix fix;
  fix.files.readOnly.insert("brellnx.dat");
  fix.files.links["brellnx.cfg"] = 3;
  EXPECT_EQ(fix.go(), RunOutcome::kComplete);
  EXPECT_FALSE(fix.wrote());
}

TEST(Fix, ASymbolicLinkIsFollowedAndItsTargetKeptBesideIt) {
  FakeFix fix;
  fix.files.files.erase("brellnx.dat");
  fix.files.files["data/week.dat"].bytes = withUnixLineEnds(golden("brellnx.dat"));
  fix.files.symbolicLinks["brellnx.dat"] = "data/week.dat";
  fix.files.symbolicLinks["data/week.dat"] = "data/week.dat";
  fix.go();
  EXPECT_EQ(fix.report.back(),
            "brellnx.dat: line ends made CR LF; the old file is 'data/week.dat.bak'\n");
  EXPECT_EQ(fix.files.files["data/week.dat"].bytes, golden("brellnx.dat"));
  EXPECT_TRUE(fix.files.files.contains("data/week.dat.bak"));
}

// After the report, the warnings that remain come from the check's own code, and the status
// says whether both files now pass it.
TEST(Fix, TheCheckFollowsTheReport) {
  FakeFix fix;
  fix.files.files["brellnx.dat"].bytes = "Lions\n21,\nTigers\n";
  fix.files.files["brellnx.cfg"].bytes = "Board\nspare\na.txt\n";
  EXPECT_EQ(fix.go(), RunOutcome::kFailed);
  EXPECT_EQ(fix.files.files["brellnx.cfg"].bytes, "Board\r\nspare\r\na.txt\r\n");
  ASSERT_EQ(fix.failures.size(), 1u);
  EXPECT_TRUE(fix.failures[0].starts_with("brellnx: brellnx.cfg holds 3 items; five are needed"))
      << fix.failures[0];
}

// A stop after the replacement is written and before it takes the original's place leaves the
// original as it was, and no temporary file.
TEST(Fix, AStopLeavesEachFileAsItWasOrMended) {
  for (std::size_t stopAt = 1; stopAt <= 12; ++stopAt) {
    SCOPED_TRACE(stopAt);
    FakeFix fix(stopAt);
    const std::string edited = withUnixLineEnds(golden("brellnx.dat"));
    fix.files.files["brellnx.dat"].bytes = edited;
    const RunOutcome outcome = fix.go();
    EXPECT_NE(outcome, RunOutcome::kFailed);
    EXPECT_FALSE(fix.files.files.contains("brellnx.dat.tmp"));
    const std::string now = fix.files.files["brellnx.dat"].bytes;
    EXPECT_TRUE(now == edited || now == golden("brellnx.dat"));
  }
}

}  // namespace
}  // namespace brellnx::test
