// What the POSIX layer adds to the portable tests, on the real file system: symbolic links to
// files that are still to be made, and the DOS device names, which are only names here.

#include <errno.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/error.h"
#include "platform/file_system.h"
#include "platform/system_failure.h"
#include "screens/bulletin_writer.h"
#include "support/check_writable.h"
#include "support/errors.h"
#include "support/real_directory.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

class PosixFileSystem : public RealDirectoryTest {};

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
       "cannot create '%': " + systemReason(SystemFailure::kNoSuchDirectory) +
           " (there is no directory '$/nowhere')"},
      {"to a name under a file",
       {{"scores.txt", "plain/real.txt"}},
       "",
       "cannot create '%': " + std::string(strerror(ENOTDIR)) + " ('$/plain' is a file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    fs::create_directory(dir / "sub");
    writeFile(dir / "plain", "");
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
    const auto before = everyName(dir.path());
    const std::string path = (dir / c.links.front().first).string();
    std::string message = c.message;
    if (const auto mark = message.find('%'); mark != std::string::npos) {
      message.replace(mark, 1, path);
    }
    if (const auto mark = message.find('$'); mark != std::string::npos) {
      message.replace(mark, 1, dir.path().string());
    }

    EXPECT_EQ(messageOf([&] { checkWritable(*files_, path); }), message) << "checked";
    EXPECT_EQ(everyName(dir.path()), before) << "the check made something";
    EXPECT_EQ(messageOf([&] {
                const auto file = files_->openForWriting(path);
                file->write("screen");
                file->close();
              }),
              message)
        << "opened";
    EXPECT_TRUE(fs::is_symlink(path)) << "the link was replaced";
    if (!c.made.empty()) {
      EXPECT_EQ(readFile(dir / c.made), "screen");
    }
  }
}

// A check fails on each path exactly as the run's opening does, and changes nothing: neither
// the file's bytes nor the directory. A FIFO with no reader, which the run would wait on, is
// passed with a note instead.
TEST_F(PosixFileSystem, CheckingAPathFailsExactlyWhereOpeningItDoes) {
  fs::create_directory(dir_ / "sub");
  writeFile(dir_ / "plain", "old bytes");
  ASSERT_EQ(::mkfifo(at("unread.fifo").c_str(), 0666), 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(at("board.socket").size(), sizeof address.sun_path);
  at("board.socket").copy(address.sun_path, sizeof address.sun_path - 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(socket);  // its file stays, with nobody listening
  const std::string paths[] = {
      at("new.txt"),       at("plain"),
      at("sub"),           at("sub/"),
      at("newdir/"),       at("newdir//"),
      at("nowhere/new/"),  at("plain/x"),
      at("plain/"),        at(std::string(256, 'n')),
      at("nowhere/x.txt"), "/proc/version",
      at("board.socket"),
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const auto before = everyName(dir_.path());
    const std::string checked = messageOf([&] { EXPECT_EQ(checkWritable(*files_, path), ""); });
    EXPECT_EQ(everyName(dir_.path()), before) << "the check made something";
    EXPECT_EQ(readFile(dir_ / "plain"), "old bytes") << "the check cut a file";
    EXPECT_EQ(checked, messageOf([&] { files_->openForWriting(path)->close(); }));
  }
  std::string note;
  EXPECT_EQ(messageOf([&] { note = checkWritable(*files_, at("unread.fifo")); }), "");
  EXPECT_EQ(note, "'" + at("unread.fifo") +
                      "' is a FIFO; a run writes the screen into it, and waits there for a "
                      "reader if there is none");
}

// Two screen paths are one file when they lead to one place, before the file is made as well
// as after; a device is never one file, even with itself.
TEST_F(PosixFileSystem, TwoPathsAreOneFileWhereTheyLeadToOnePlace) {
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("sub", dir_ / "into-sub");
  fs::create_symlink("real.txt", dir_ / "link.txt");
  const std::string dir = dir_.path().string();
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {dir + "/x.txt", dir + "/./x.txt", true},
      {dir + "/x.txt", dir + "/sub/../x.txt", true},
      {dir + "/sub/x.txt", dir + "//sub///x.txt", true},
      {dir + "/sub/x.txt", dir + "/into-sub/x.txt", true},
      {dir + "/into-sub/../x.txt", dir + "/sub/../x.txt", true},  // the link's own directory
      {dir + "/link.txt", dir + "/real.txt", true},               // made through the link
      {dir + "/x.txt", dir + "/X.txt", false},
      {dir + "/x.txt", dir + "/sub/x.txt", false},
      {"brellnx-never-made.txt", "./brellnx-never-made.txt", true},
      {"/dev/null", "/dev/null", false},
      {dir + "/sub", dir + "/sub/.", false},                      // a directory
      {dir + "/nowhere/x.txt", dir + "/nowhere/./x.txt", false},  // never made
      {dir + "/plain/x.txt", dir + "/plain/./x.txt", false},      // past a file
      {dir + "/" + std::string(256, 'n'), dir + "/./" + std::string(256, 'n'), false},
  };
  writeFile(dir_ / "plain", "");
  for (const bool made : {false, true}) {
    for (const auto& c : cases) {
      if (made && !c.first.starts_with(dir)) continue;
      std::error_code unmakeable;  // a name too long
      if (made && !fs::exists(c.first, unmakeable) && !unmakeable &&
          fs::is_directory(fs::path(c.first).parent_path())) {
        writeFile(c.first, "screen");
      }
      EXPECT_EQ(files_->sameFile(c.first, c.second), c.same)
          << c.first << " and " << c.second << (made ? ", made" : ", neither made");
    }
  }
  EXPECT_FALSE(fs::exists("brellnx-never-made.txt"));
}

// The names that Windows takes for devices are only names here, with no colon after them.
TEST_F(PosixFileSystem, DosDeviceNamesWithoutAColonAreOrdinaryFiles) {
  for (const std::string name : {"NUL", "con", "AUX", "PRN", "COM3", "com3.txt", "LPT1"}) {
    BulletinWriter writer(*files_, at(name));
    writer.writeLine(name);
    writer.close();
    EXPECT_EQ(readFile(dir_ / name), name + "\r\n") << name;
  }
}

// A new screen file is made as a shell's > makes one: 0666 less the umask.
TEST_F(PosixFileSystem, ANewScreenFileHasTheModeThatTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
    SCOPED_TRACE(mask);
    const std::string path = at("screen" + std::to_string(mask));
    const mode_t before = ::umask(mask);
    files_->openForWriting(path)->close();
    ::umask(before);
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
  }
}

// A path longer than the system takes fails for its length, with no note of a directory in
// the way: none was looked at.
TEST_F(PosixFileSystem, APathLongerThanTheSystemTakesFailsForItsLength) {
  std::string path = dir_.path().string();
  while (path.size() <= PATH_MAX) path += "/d";
  path += "/scores.txt";
  const std::string message = "cannot create '" + path + "': " + strerror(ENAMETOOLONG);
  EXPECT_EQ(messageOf([&] { checkWritable(*files_, path); }), message) << "checked";
  EXPECT_EQ(messageOf([&] { files_->openForWriting(path); }), message) << "opened";
}

}  // namespace
}  // namespace brellnx::test
