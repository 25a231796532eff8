// What the POSIX layer adds to the portable tests, on the real file system: symbolic links to
// files that are still to be made, and the DOS device names, which are only names here.

#include <errno.h>
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/run_error.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "screens/bulletin_writer.h"
#include "support/temp_dir.h"

namespace brellnx {
namespace {

namespace fs = std::filesystem;

class PosixFileSystem : public testing::Test {
 protected:
  std::string at(const std::string& name) { return (dir_ / name).string(); }

  test::ScopedTempDir dir_;
  std::unique_ptr<FileSystem> files_ = makeFileSystem();
};

// The message of the RunError that `call` throws, or "" when it throws none.
std::string failureOf(const std::function<void()>& call) {
  try {
    call();
    return "";
  } catch (const RunError& error) {
    return error.what();
  }
}

// Every name under `dir`, in its subdirectories too, without following a link.
std::vector<std::string> everyName(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.push_back(fs::relative(entry.path(), dir).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A screen path that is a link to a missing file: the run makes that file through the link,
// as a shell's > does, and a check says what the run will.
TEST_F(PosixFileSystem, ALinkToAMissingFileIsFollowedAndCheckedAsARunFollowsIt) {
  const struct {
    std::string label;
    // Each link's name and target; the first link is the screen's path.
    std::vector<std::pair<std::string, std::string>> links;
    std::string made;  // the file the run makes, or "" when it fails
    std::string message;
  } cases[] = {
      {"to a name beside it", {{"scores.txt", "real.txt"}}, "real.txt", ""},
      {"to another directory", {{"scores.txt", "sub/real.txt"}}, "sub/real.txt", ""},
      {"from a directory of its own", {{"sub/scores.txt", "real.txt"}}, "sub/real.txt", ""},
      {"through a second link",
       {{"scores.txt", "hop"}, {"hop", "sub/real.txt"}},
       "sub/real.txt",
       ""},
      {"to a missing directory",
       {{"scores.txt", "nowhere/real.txt"}},
       "",
       "cannot create '%': " + systemReason(SystemFailure::kNoSuchDirectory)},
      {"to a name under a file",
       {{"scores.txt", "plain/real.txt"}},
       "",
       "cannot open '%' for writing: " + std::string(strerror(ENOTDIR))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::ScopedTempDir dir;
    fs::create_directory(dir / "sub");
    test::writeFile(dir / "plain", "");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
    const auto before = everyName(dir.path());
    const std::string path = (dir / c.links.front().first).string();
    std::string message = c.message;
    if (const auto mark = message.find('%'); mark != std::string::npos) {
      message.replace(mark, 1, path);
    }

    EXPECT_EQ(failureOf([&] { files_->checkWritable(path); }), message) << "checked";
    EXPECT_EQ(everyName(dir.path()), before) << "the check made something";
    EXPECT_EQ(failureOf([&] {
                const auto file = files_->openForWriting(path);
                file->write("screen");
                file->close();
              }),
              message)
        << "opened";
    EXPECT_TRUE(fs::is_symlink(path)) << "the link was replaced";
    if (!c.made.empty()) {
      EXPECT_EQ(test::readFile(dir / c.made), "screen");
    }
  }
}

// The names that Windows takes for devices are only names here, with no colon after them.
TEST_F(PosixFileSystem, DosDeviceNamesWithoutAColonAreOrdinaryFiles) {
  for (const std::string name : {"NUL", "con", "AUX", "PRN", "COM3", "com3.txt", "LPT1"}) {
    BulletinWriter writer(*files_, at(name));
    writer.writeLine(name);
    writer.close();
    EXPECT_EQ(test::readFile(dir_ / name), name + "\r\n") << name;
  }
}

}  // namespace
}  // namespace brellnx
