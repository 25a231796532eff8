#include "screens/bulletin_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "common/stops.h"
#include "support/errors.h"
#include "support/fake_file_system.h"

namespace brellnx::test {
namespace {

using Calls = std::vector<std::string>;

// The calls that writing `sizes` bytes in turn and closing makes on a new file.
Calls callsFor(std::initializer_list<std::size_t> sizes) {
  FakeFileSystem files;
  BulletinWriter writer(files, "out");
  for (const std::size_t size : sizes) writer.write(std::string(size, 'x'));
  writer.close();
  return files.calls;
}

TEST(BulletinWriter, WritesOnlyWholeBlocksUntilClose) {
  const Calls open = {"open-write out", "create out"};
  auto with = [&](Calls rest) {
    Calls all = open;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  EXPECT_EQ(callsFor({}), with({"cut", "close"})) << "nothing written";
  EXPECT_EQ(callsFor({512}), with({"cut", "write 512", "close"}));
  EXPECT_EQ(callsFor({513}), with({"cut", "write 512", "write 1", "close"}));
  EXPECT_EQ(callsFor({100, 412, 1}), with({"cut", "write 512", "write 1", "close"}));
  EXPECT_EQ(callsFor({1100}), with({"cut", "write 512", "write 512", "write 76", "close"}));
}

TEST(BulletinWriter, WritesBytesUnchangedWithCrLfAfterEachLine) {
  FakeFileSystem files;
  BulletinWriter writer(files, "out");
  const std::string odd = "\t\x1a\x1b\xcd";
  writer.write(odd);
  writer.writeLine(std::string(117, 'a'));
  writer.writeLine("");
  writer.writeLine(std::string(300, 'b'));
  writer.close();
  EXPECT_EQ(files.files["out"].bytes,
            odd + std::string(117, 'a') + "\r\n\r\n" + std::string(300, 'b') + "\r\n");
}

TEST(BulletinWriter, AnExistingFileKeepsItsContentsUntilTheFirstFlush) {
  FakeFileSystem files;
  files.files["out"].bytes = std::string(2000, 'o');
  BulletinWriter writer(files, "out");
  writer.write(std::string(512, 'n'));
  EXPECT_EQ(files.files["out"].bytes, std::string(2000, 'o'));
  writer.write("n");
  EXPECT_EQ(files.files["out"].bytes, std::string(512, 'n'));
  writer.close();
  EXPECT_EQ(files.files["out"].bytes, std::string(513, 'n'));

  FakeFileSystem untouched;
  untouched.files["out"].bytes = "old";
  BulletinWriter(untouched, "out").close();
  EXPECT_EQ(untouched.files["out"].bytes, "") << "closing with nothing written empties it";
}

// A file refused once open (an input named as a screen) is closed as it was: nothing cut,
// nothing written. The check shows the refusal the file it opened, and a missing file as none.
TEST(BulletinWriter, AFileRefusedOnceOpenIsClosedUncut) {
  FakeFileSystem files;
  files.files["out"].bytes = "an input";
  std::vector<FileIdentity> shown;
  const RefuseOpened refuse = [&](WrittenFile& opened) {
    shown.push_back(opened.identity());
    if (opened.identity().regular) throw RunError("refused");
  };
  EXPECT_THROW(BulletinWriter(files, "out", refuse), RunError);
  EXPECT_EQ(files.files["out"].bytes, "an input");
  EXPECT_EQ(files.calls, (Calls{"open-write out", "close"}));
  EXPECT_EQ(files.openFiles, 0);

  EXPECT_THROW(checkScreenPath(files, "out", refuse), RunError);
  EXPECT_NO_THROW(checkScreenPath(files, "new", refuse));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(isOneFile(shown[0], shown[1])) << "the check's file is the run's";
  EXPECT_FALSE(shown[2].regular) << "a missing file is no file yet";
  EXPECT_FALSE(files.files.contains("new"));
}

TEST(BulletinWriter, ADeviceIsNeverCut) {
  FakeFileSystem files;
  files.files["tty"].device = true;
  BulletinWriter writer(files, "tty");
  writer.write("x");
  writer.close();
  EXPECT_EQ(files.calls, (Calls{"open-write tty", "write 1", "close"}));
}

TEST(BulletinWriter, AShortWriteClosesTheFileKeepingWhatItTook) {
  FakeFileSystem files;
  files.roomLeft = 600;
  BulletinWriter writer(files, "out");
  writer.write(std::string(1024, 'x'));
  EXPECT_THROW(writer.write("y"), RunError);
  EXPECT_EQ(files.openFiles, 0);
  EXPECT_EQ(files.files["out"].bytes, std::string(600, 'x'));
  EXPECT_EQ(files.calls.back(), "close");
}

TEST(BulletinWriter, AFailingCloseIsReportedAndTheFileIsClosed) {
  FakeFileSystem files;
  files.failClose = true;
  BulletinWriter writer(files, "out");
  writer.write("abc");
  EXPECT_THROW(writer.close(), RunError);
  EXPECT_EQ(files.openFiles, 0);
  EXPECT_EQ(files.files["out"].bytes, "abc");
}

TEST(BulletinWriter, AShortWriteWhoseCloseFailsToo) {
  FakeFileSystem files;
  files.roomLeft = 600;
  files.failClose = true;
  BulletinWriter writer(files, "out");
  writer.write(std::string(1024, 'x'));
  EXPECT_THROW(writer.write("y"), RunError) << "the write's error, not the close's";
  EXPECT_EQ(files.openFiles, 0);
}

// Unwinding for a stop closes the writer; a stop that ends the last block's write as well
// ends nothing more.
TEST(BulletinWriter, AStopThatEndsTheLastWriteWhileUnwindingIsSwallowed) {
  FakeFileSystem files;
  files.beforeCall = [](const std::string& call) {
    if (call.starts_with("write")) throw StopRequested{Stop::kTerminate};
  };
  try {
    BulletinWriter writer(files, "out");
    writer.write("partial");
    throw StopRequested{Stop::kBreak};
  } catch (const StopRequested& stop) {
    EXPECT_EQ(stop.stop, Stop::kBreak);
  }
  EXPECT_EQ(files.openFiles, 0);
  EXPECT_EQ(files.files["out"].bytes, "");
}

TEST(BulletinWriter, DroppingAnOpenWriterWritesOutWhatItHolds) {
  FakeFileSystem files;
  {
    BulletinWriter writer(files, "out");
    writer.write("partial");
  }
  EXPECT_EQ(files.openFiles, 0);
  EXPECT_EQ(files.files["out"].bytes, "partial");
}

// A DOS device name with a colon is refused before the file system is asked, with one message
// on every platform; what a name without the colon is, is the platform's to say.
TEST(BulletinWriter, RefusesEmptyPathsAndDosDeviceNamesWithAColon) {
  const auto device = [](const std::string& path) {
    return "cannot create '" + path + "': names a DOS device, which is not here";
  };
  const struct {
    std::string path;
    std::string message;  // empty when the path reaches the file system
  } cases[] = {
      {"", "cannot create a screen file: its path is empty"},
      {"NUL:", device("NUL:")},
      {"con:", device("con:")},
      {"Aux:", device("Aux:")},
      {"PRN:", device("PRN:")},
      {"COM1:", device("COM1:")},
      {"com9:", device("com9:")},
      {"LPT1:", device("LPT1:")},
      {"lPt9:", device("lPt9:")},
      {"com3.txt:", device("com3.txt:")},
      {"NUL.:", device("NUL.:")},
      {"lpt2:report", device("lpt2:report")},
      {"KYBD:", device("KYBD:")},
      {"cons.x:y", device("cons.x:y")},
      {"NUL", ""},
      {"COM3", ""},
      {"com3.txt", ""},
      {"COM0:", ""},
      {"COM10:", ""},
      {"LPT10.txt:", ""},
      {"xCOM1:", ""},
      {"NULL:", ""},
      {"dir/COM3:", ""},
      {"nul.d/x:", ""},
      {"nul.d\\x:", ""},
      {"a:b", ""},
  };
  for (const auto& c : cases) {
    for (const bool checking : {true, false}) {
      const std::string label = "'" + c.path + (checking ? "' checked" : "' opened");
      FakeFileSystem files;
      const std::string failure = messageOf([&] {
        if (checking) {
          checkScreenPath(files, c.path);
        } else {
          BulletinWriter(files, c.path).close();
        }
      });
      EXPECT_EQ(failure, c.message) << label;
      if (c.message.empty()) {
        EXPECT_FALSE(files.calls.empty()) << label << " never reached the file system";
      } else {
        EXPECT_TRUE(files.calls.empty()) << label << " reached the file system";
      }
    }
  }
}

}  // namespace
}  // namespace brellnx::test
