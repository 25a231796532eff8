/*
 * Checks how a failed file call is reported and how a blocked path is explained. One test feeds
 * systemError a table of operations and compares both the finished message and the FailedCall kept
 * beside it. The other drives inTheWay through a map that stands in for the file system, so the
 * result depends on no real directory.
 */
#include "common/error.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace brellnx::test {
namespace {

// Each operation's word in the message, and the call kept beside it as data.
TEST(Error, SaysWhichCallFailedInWordsAndAsData) {
  const struct {
    Operation operation;
    std::string_view purpose, note;
    std::string message;
  } cases[] = {
      {Operation::kOpen, " for writing", "", "cannot open 'a/x' for writing: why"},
      {Operation::kCreate, "", "(there is no directory 'a')",
       "cannot create 'a/x': why (there is no directory 'a')"},
      {Operation::kRead, "", "", "cannot read 'a/x': why"},
      {Operation::kWrite, "", "(the file is now empty)",
       "cannot write 'a/x': why (the file is now empty)"},
      {Operation::kCut, "", "", "cannot cut 'a/x': why"},
      {Operation::kClose, "", "", "cannot close 'a/x': why"},
      {Operation::kLock, " so that runs there take turns", "",
       "cannot lock 'a/x' so that runs there take turns: why"},
  };
  for (const auto& c : cases) {
    // The kind is the same in every row because systemError only stores it; the words come from
    // the operation, purpose, reason and note.
    const RunError error =
        systemError(c.operation, "a/x", "why", SystemFailure::kNoSuchFile, c.purpose, c.note);
    EXPECT_EQ(error.what(), c.message);
    ASSERT_TRUE(error.call()) << c.message;
    EXPECT_EQ(error.call()->operation, c.operation) << c.message;
    EXPECT_EQ(error.call()->path, "a/x") << c.message;
    EXPECT_EQ(error.call()->kind, SystemFailure::kNoSuchFile) << c.message;
    EXPECT_EQ(error.call()->reason, "why") << c.message;
  }
  // An error built from a message alone must carry no call.
  EXPECT_FALSE(RunError("brellnx.cfg holds 3 items; five are needed").call());
}

// The note names the first directory on the way that is missing, or the file that stands
// where a directory should be; a directory that cannot be looked at ends the search.
TEST(Error, InTheWayNamesWhatStandsOnTheWayToAFile) {
  const std::map<std::string, OnTheWay> found = {
      {"/d", OnTheWay::kDirectory},           {"/d/file", OnTheWay::kNoDirectory},
      {"/d/locked", OnTheWay::kUnknown},      {"/d/gone", OnTheWay::kMissing},
      {"/d/gone/deeper", OnTheWay::kMissing},
  };
  const auto look = [&](const std::string& directory) {
    // A name the map lacks counts as missing, as "/d/file/deeper" does; the search then goes on up
    // to "/d/file".
    const auto at = found.find(directory);
    return at == found.end() ? OnTheWay::kMissing : at->second;
  };
  const struct {
    std::string path, note;
  } cases[] = {
      {"/d/x", ""},
      {"x", ""},
      {"/x", ""},
      {"/d/file/x", "('/d/file' is a file)"},
      {"/d/file/deeper/x", "('/d/file' is a file)"},
      {"/d/gone/x", "(there is no directory '/d/gone')"},
      {"/d/gone/deeper/x", "(there is no directory '/d/gone')"},
      {"/d//gone//x", "(there is no directory '/d//gone')"},
      {"/d/locked/gone/x", "(there is no directory '/d/locked/gone')"},
  };
  // For "/d/gone/deeper/x" the search passes two missing directories and stops at "/d", so the
  // note names "/d/gone".
  for (const auto& c : cases) EXPECT_EQ(inTheWay(c.path, "/", look), c.note) << c.path;
}

}  // namespace
}  // namespace brellnx::test
