/*
 * Checks what readInputFile does with a failed read: when it rewrites the message with the
 * directory and look-alike names, and when it lets the failure pass. The reads are lambdas that
 * throw a prepared RunError, and a FakeCurrentDirectory supplies the names, the letter-case rule
 * and a count of listings, so no real file is needed. Expected texts that differ between systems
 * are built from hostSystem and systemReason.
 */
#include "input/missing_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "platform/host_system.h"
#include "platform/system_failure.h"
#include "support/errors.h"
#include "support/fake_current_directory.h"

namespace brellnx::test {
namespace {

// Worded unlike any rewritten message, so that a test can tell a failure that passed unchanged
// from one that was rewritten.
const char kOpenFailed[] = "cannot open 'brellnx.cfg': the file system's own words";

// The operation, path and kind are those that readInputFile looks for before it considers other
// names; a change to one of them would make the failure pass as it is.
const RunError kNotFound(kOpenFailed,
                         {Operation::kOpen, "brellnx.cfg", SystemFailure::kNoSuchFile, "gone"});

// What readInputFile says of a read that failed with `failure` (by default, brellnx.cfg not
// found) in `directory`.
std::string failureIn(FakeCurrentDirectory& directory, const RunError& failure = kNotFound) {
  // The name is fixed to brellnx.cfg, so a failure whose path is another file's counts as one that
  // is not about the input.
  return messageOf([&] { readInputFile("brellnx.cfg", directory, [&] { throw failure; }); });
}

// The names found are listed in sorted byte order, whatever order the directory gives:
// "Brellnx.cfg" comes first in the row but second in the message. With several names the offer of
// --fix is left out, as it could not know which one was meant.
TEST(MissingInput, NamesTheDirectoryAndTheNamesThatDifferInLetterCaseAlone) {
  // The directory and the system's reason replace the words of the original failure. Rows that
  // expect kOpenFailed are those where the failure passes unchanged.
  const std::string missing =
      "cannot open 'brellnx.cfg' in '/home/bbs': " + systemReason(SystemFailure::kNoSuchFile);
  struct Case {
    const char* label;
    std::vector<std::string> names;
    bool sensitive;
    std::string directoryName;
    std::string failure;
  } cases[] = {
      {"nothing like it", {"brellnx.dat", "scores.txt"}, true, "/home/bbs", missing},
      {"one in capitals",
       {"BRELLNX.CFG", "brellnx.dat"},
       true,
       "/home/bbs",
       missing +
           "; 'BRELLNX.CFG' is there, but letter case counts in names here: rename it to "
           "'brellnx.cfg'; " +
           (hostSystem() == HostSystem::kPosix ? "brellnx --fix" : "brellnx /fix") + " renames it"},
      {"three of them",
       {"Brellnx.cfg", "BRELLNX.CFG", "brellnx.CFG", "brellnx.cf"},
       true,
       "/home/bbs",
       missing + "; 'BRELLNX.CFG', 'Brellnx.cfg' and 'brellnx.CFG' are there, but letter case "
                 "counts in names here: rename one of them to 'brellnx.cfg'"},
      {"no directory name",
       {},
       true,
       "",
       "cannot open 'brellnx.cfg' in the current directory: " +
           systemReason(SystemFailure::kNoSuchFile)},
      // The file is there, so the failure was another (access refused, a directory).
      {"the file itself", {"brellnx.cfg"}, true, "/home/bbs", kOpenFailed},
      {"the file in capitals where case does not count",
       {"BRELLNX.CFG"},
       false,
       "C:\\BBS",
       kOpenFailed},
  };
  // Each row gets a new directory, so no names or settings carry over from the row before.
  for (const Case& c : cases) {
    FakeCurrentDirectory directory;
    directory.names = c.names;
    directory.sensitive = c.sensitive;
    directory.directoryName = c.directoryName;
    EXPECT_EQ(failureIn(directory), c.failure) << c.label;
  }
}

// The hidden extension: Notepad saves brellnx.cfg as brellnx.cfg.txt. Other extensions are
// more likely a copy kept on purpose, and get no advice.
TEST(MissingInput, NamesTheFileWithTheHiddenTxtExtensionAndHowToRenameIt) {
  // The rows leave directoryName alone, so this text relies on the fake's own default being
  // /home/bbs.
  const std::string missing =
      "cannot open 'brellnx.cfg' in '/home/bbs': " + systemReason(SystemFailure::kNoSuchFile);
  // The command differs by system twice, in the rename and in the form of the fix option, so both
  // are chosen at run time.
  const std::string hint =
      std::string(
          "; 'brellnx.cfg.txt' is there, a name whose extension an editor added and the "
          "system may hide: rename it to 'brellnx.cfg' with this command: ") +
      (hostSystem() == HostSystem::kPosix ? "mv" : "ren") + " brellnx.cfg.txt brellnx.cfg; " +
      (hostSystem() == HostSystem::kPosix ? "brellnx --fix" : "brellnx /fix") + " renames it";
  // The hidden extension wins over a name in other letter case, as the second row shows. The match
  // is on the whole name with one ".txt" added, so neither "brellnx.cfg.txt.txt" nor "brellnx.txt"
  // is taken for it.
  const struct {
    const char* label;
    std::vector<std::string> names;
    bool sensitive;
    std::string failure;
  } cases[] = {
      {"brellnx.cfg.txt", {"brellnx.cfg.txt", "brellnx.dat"}, true, missing + hint},
      {"beside one in capitals", {"BRELLNX.CFG", "brellnx.cfg.txt"}, true, missing + hint},
      {"where case does not count", {"brellnx.cfg.txt"}, false, missing + hint},
      {"brellnx.cfg.bak", {"brellnx.cfg.bak"}, true, missing},
      {"brellnx.cfg.txt.txt", {"brellnx.cfg.txt.txt"}, true, missing},
      {"brellnx.txt", {"brellnx.txt"}, true, missing},
  };
  for (const auto& c : cases) {
    FakeCurrentDirectory directory;
    directory.names = c.names;
    directory.sensitive = c.sensitive;
    EXPECT_EQ(failureIn(directory), c.failure) << c.label;
  }
}

// Only a file that was not found can be another name in the directory. A file that opened and
// then failed to read, or held too few items, was found, whatever the directory lists beside
// it (a file system whose letter case does not count may list it in capitals), and the
// directory is not listed.
TEST(MissingInput, GivesNoNamingHintForAFailureOtherThanNotFound) {
  // The first failure carries no call at all. The others each differ from kNotFound in the
  // operation, the kind or the path, which shows that all three have to match.
  const struct {
    const char* label;
    RunError failure;
  } cases[] = {
      {"too few items", RunError("brellnx.cfg holds 3 items; five are needed")},
      {"a read that failed", RunError("cannot read 'brellnx.cfg': I/O",
                                      {Operation::kRead, "brellnx.cfg", std::nullopt, "I/O"})},
      {"access refused",
       RunError("cannot open 'brellnx.cfg': denied",
                {Operation::kOpen, "brellnx.cfg", SystemFailure::kAccessDenied, "denied"})},
      {"another file not found",
       RunError("cannot open 'other': gone",
                {Operation::kOpen, "other", SystemFailure::kNoSuchFile, "gone"})},
  };
  for (const auto& c : cases) {
    FakeCurrentDirectory directory;
    // Both kinds of look-alike are present, so a hint would appear if the failure were wrongly
    // taken for a missing file.
    directory.names = std::vector<std::string>{"BRELLNX.CFG", "brellnx.cfg.txt"};
    EXPECT_EQ(failureIn(directory, c.failure), c.failure.what()) << c.label;
    // The kind of failure is checked before the directory is asked for its names.
    EXPECT_EQ(directory.listings, 0) << c.label;
  }
}

// A rewritten failure is a new RunError, so the failed call has to be handed over to it; otherwise
// code that catches it could no longer tell a missing file from other failures.
TEST(MissingInput, KeepsTheFailedCallOfTheFailure) {
  FakeCurrentDirectory directory;
  const std::optional<RunError> error =
      runErrorOf([&] { readInputFile("brellnx.cfg", directory, [] { throw kNotFound; }); });
  // Stops the test here when there is no call, since the lines below dereference it.
  ASSERT_TRUE(error && error->call()) << "no failure of a call";
  EXPECT_EQ(error->call()->operation, Operation::kOpen);
  EXPECT_EQ(error->call()->kind, SystemFailure::kNoSuchFile);
  EXPECT_EQ(error->call()->path, "brellnx.cfg");
}

// nullopt means that the names could not be read, which differs from an empty list: an empty
// directory still gets the message that names where the file was looked for.
TEST(MissingInput, LeavesAFailureAloneWhenTheDirectoryCannotBeListed) {
  FakeCurrentDirectory directory;
  directory.names = std::nullopt;
  EXPECT_EQ(failureIn(directory), kOpenFailed);
}

// The flag shows that the read did run, so that a count of zero listings cannot come from doing
// nothing.
TEST(MissingInput, ListsNothingWhenTheReadSucceeds) {
  FakeCurrentDirectory directory;
  bool read = false;
  readInputFile("brellnx.cfg", directory, [&] { read = true; });
  EXPECT_TRUE(read);
  EXPECT_EQ(directory.listings, 0);
}

}  // namespace
}  // namespace brellnx::test
