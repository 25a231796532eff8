// What every platform's file system promises (platform/file_system.h), on this machine's own:
// the POSIX one on Linux, the Win32 one under Windows or Wine. What only one system has is in
// posix/file_system_posix_test.cpp and win32/file_system_win32_test.cpp.

#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "platform/system_failure.h"
#include "support/check_writable.h"
#include "support/errors.h"
#include "support/real_directory.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

class FileSystemContract : public RealDirectoryTest {};

// Opening for writing leaves the old bytes until the file is cut, so a screen is lost only
// once there is a new one to take its place.
TEST_F(FileSystemContract, AnOpenFileKeepsItsBytesUntilItIsCut) {
  writeFile(at("screen"), "abcdef");
  {
    const auto file = files_->openForWriting(at("screen"));
    ASSERT_TRUE(file->canBeCut());
    file->write("XY");
    file->close();
  }
  EXPECT_EQ(readFile(at("screen")), "XYcdef") << "written over, not cut";
}

TEST_F(FileSystemContract, ReplacesALongerFileExactly) {
  writeFile(at("screen"), std::string(5000, 'o'));
  const auto file = files_->openForWriting(at("screen"));
  file->cutHere();
  file->write("new\r\n");
  file->close();
  EXPECT_EQ(readFile(at("screen")), "new\r\n");
}

// A check of the path says what opening it does. What stands in the way is named: the first
// directory on the way that is missing, or a file where a directory should be.
TEST_F(FileSystemContract, FailuresNameThePathAndCreateNothing) {
  std::filesystem::create_directory(at("dir"));
  writeFile(at("plain"), "");
  const auto cannotCreate = [&](const std::string& path, SystemFailure failure) {
    return "cannot create '" + at(path) + "': " + systemReason(failure);
  };
  const auto missing = [&](const std::string& path, const std::string& directory) {
    return cannotCreate(path, SystemFailure::kNoSuchDirectory) + " (there is no directory '" +
           at(directory) + "')";
  };
  const std::string longName(256, 'n');
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {at("missing/screen"), missing("missing/screen", "missing")},
      {at("missing/deeper/screen"), missing("missing/deeper/screen", "missing")},
      {at("dir/missing/screen"), missing("dir/missing/screen", "dir/missing")},
      {at("dir//missing//screen"), missing("dir//missing//screen", "dir//missing")},
      {at("plain/screen"), cannotCreate("plain/screen", SystemFailure::kNotADirectory) + " ('" +
                               at("plain") + "' is a file)"},
      {at("plain/deeper/screen"),
       cannotCreate("plain/deeper/screen", SystemFailure::kNotADirectory) + " ('" + at("plain") +
           "' is a file)"},
      {at(longName), cannotCreate(longName, SystemFailure::kNameTooLong)},
      {at("dir"), "cannot open '" + at("dir") +
                      "' for writing: " + systemReason(SystemFailure::kIsADirectory)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf([&] { files_->openForWriting(c.path); }), c.message) << "opened";
    EXPECT_EQ(messageOf([&] { checkWritable(*files_, c.path); }), c.message) << "checked";
  }
  EXPECT_EQ(listDirectory(dir_.path()), (std::vector<std::string>{"dir", "plain"}));
}

TEST_F(FileSystemContract, WritesToACharacterDevice) {
  const auto file = files_->openForWriting(kNullDevice);
  EXPECT_FALSE(file->canBeCut()) << "a device has no length to cut";
  file->write(std::string(2000, 'x') + "\r\n");
  EXPECT_NO_THROW(file->close());
}

// A file read and a file written are told one by their open handles, whatever the spelling,
// and a file saved since it was opened is told from the one read.
TEST_F(FileSystemContract, TellsOneFileByItsOpenHandlesAndAChangeByItsStamp) {
  std::filesystem::create_directory(at("dir"));
  writeFile(at("input"), "as read");
  const auto input = files_->openForReading(at("input"));
  const FileStamp read = input->stamp();
  EXPECT_TRUE(read.identity.regular);
  EXPECT_EQ(read.size, 7u);
  {
    const auto same = files_->openForWriting(at("dir/../input"));
    EXPECT_TRUE(isOneFile(same->identity(), read.identity)) << "another spelling";
    const auto other = files_->openForWriting(at("other"));
    EXPECT_FALSE(isOneFile(other->identity(), read.identity));
    const auto device = files_->openForWriting(kNullDevice);
    EXPECT_FALSE(device->identity().regular) << "a device is no one file";
  }
  FileIdentity checked;
  files_->checkWritable(at("input"), checked);
  EXPECT_TRUE(isOneFile(checked, read.identity)) << "the check's opening";
  files_->checkWritable(at("missing"), checked);
  EXPECT_FALSE(checked.regular) << "nothing was opened";

  const std::optional<FileStamp> unchanged = files_->stampOf(at("input"));
  ASSERT_TRUE(unchanged);
  EXPECT_FALSE(changedSince(read, *unchanged));
  writeFile(at("input"), "saved again");
  const std::optional<FileStamp> saved = files_->stampOf(at("input"));
  ASSERT_TRUE(saved);
  EXPECT_TRUE(changedSince(read, *saved));
  EXPECT_FALSE(files_->stampOf(at("missing")));
}

// Once a screen is written, the file that its opening gave stands for its path: it is one with
// every path that names that file now, exactly where the two paths are one file.
TEST_F(FileSystemContract, AWrittenFileIsOneWithThePathsThatNameIt) {
  std::filesystem::create_directory(at("dir"));
  writeFile(at("other"), "");
  const struct {
    std::string written;
    std::string second;
    bool same;
  } cases[] = {
      {at("screen"), at("screen"), true},
      {at("screen"), at("dir/../screen"), true},  // another spelling
      {at("screen"), at("other"), false},
      {at("screen"), at("missing"), false},
      {at("screen"), at("dir"), false},  // a directory
      {at("screen"), kNullDevice, false},
      {kNullDevice, kNullDevice, false},  // a device, even with itself
  };
  for (const auto& c : cases) {
    const auto file = files_->openForWriting(c.written);
    file->close();
    EXPECT_EQ(files_->sameFile(file->identity(), c.second), c.same)
        << c.written << " written, and " << c.second;
    EXPECT_EQ(files_->sameFile(c.written, c.second), c.same)
        << c.written << " and " << c.second << ", by their names";
  }
}

}  // namespace
}  // namespace brellnx::test
