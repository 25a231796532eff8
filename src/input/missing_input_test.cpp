#include "input/missing_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/run_error.h"
#include "platform/system_error.h"
#include "support/fake_current_directory.h"

namespace brellnx {
namespace {

const char kOpenFailed[] = "cannot open 'brellnx.cfg': the file system's own words";

// What readInputFile says of a read that failed with kOpenFailed in `directory`.
std::string failureIn(FakeCurrentDirectory& directory) {
  try {
    readInputFile("brellnx.cfg", directory, [] { throw RunError(kOpenFailed); });
  } catch (const RunError& error) {
    return error.what();
  }
  return "no failure";
}

TEST(MissingInput, NamesTheDirectoryAndTheNamesThatDifferInLetterCaseAlone) {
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
       missing + "; 'BRELLNX.CFG' is there, but letter case counts in names here: rename it to "
                 "'brellnx.cfg'"},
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
  for (const Case& c : cases) {
    FakeCurrentDirectory directory;
    directory.names = c.names;
    directory.sensitive = c.sensitive;
    directory.directoryName = c.directoryName;
    EXPECT_EQ(failureIn(directory), c.failure) << c.label;
  }
}

TEST(MissingInput, LeavesAFailureAloneWhenTheDirectoryCannotBeListed) {
  FakeCurrentDirectory directory;
  directory.names = std::nullopt;
  EXPECT_EQ(failureIn(directory), kOpenFailed);
}

TEST(MissingInput, ListsNothingWhenTheReadSucceeds) {
  FakeCurrentDirectory directory;
  bool read = false;
  readInputFile("brellnx.cfg", directory, [&] { read = true; });
  EXPECT_TRUE(read);
  EXPECT_EQ(directory.listings, 0);
}

}  // namespace
}  // namespace brellnx
