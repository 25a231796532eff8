// What the Win32 layer adds to the portable tests: paths in code page 437, files that another
// program holds open, devices, and the system's own texts.

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/standard_streams.h"
#include "platform/win32/win32_io.h"
#include "screens/bulletin_writer.h"
#include "support/check_writable.h"
#include "support/errors.h"
#include "support/real_directory.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

class Win32FileSystem : public RealDirectoryTest {};

// Held open the way a board holds a screen it shows, or an editor a file it shows.
OwnedHandle holdOpen(const std::string& path, DWORD access) {
  return OwnedHandle(CreateFileW(widePath(path).c_str(), access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A path is in code page 437 whatever the system's OEM code page: 0x9B is a cent sign there
// and o with a stroke in 850 (German); 0x84 is a with two dots there and in 850, a Cyrillic
// De in 866 (Russian), and begins a two-byte character in 932 (Japanese).
TEST_F(Win32FileSystem, APathIsInCodePage437OnEveryWindows) {
  SCOPED_TRACE("OEM code page " + std::to_string(GetOEMCP()));
  const struct {
    std::string bytes;
    std::wstring name;
  } cases[] = {
      {"m\x9Bn\x84.txt", L"m\u00A2n\u00E4.txt"},
      {"\x81"
       "ber.txt",
       L"\u00FCber.txt"},
      {"\xE1\xB0\xFD", L"\u00DF\u2591\u00B2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(widePath(c.bytes), c.name) << c.bytes;
    BulletinWriter writer(*files_, at(c.bytes));
    writer.writeLine("x");
    writer.close();
    EXPECT_EQ(readFile(dir_.path() / c.name), "x\r\n") << c.bytes;
    EXPECT_EQ(files_->openForReading(at(c.bytes))->read(std::span<char>()), 0u) << c.bytes;
  }
}

TEST_F(Win32FileSystem, AScreenThatABoardHoldsOpenIsStillReplaced) {
  writeFile(at("screen"), std::string(3000, 'o'));
  const OwnedHandle reader = holdOpen(at("screen"), GENERIC_READ);
  ASSERT_TRUE(reader.valid());
  BulletinWriter writer(*files_, at("screen"));
  writer.writeLine("new");
  writer.close();
  EXPECT_EQ(readFile(at("screen")), "new\r\n");
}

TEST_F(Win32FileSystem, AnInputThatAnEditorHoldsOpenIsStillRead) {
  writeFile(at("input"), "text");
  const OwnedHandle editor = holdOpen(at("input"), GENERIC_READ | GENERIC_WRITE);
  ASSERT_TRUE(editor.valid());
  char bytes[16];
  EXPECT_EQ(files_->openForReading(at("input"))->read(bytes), 4u);
}

TEST_F(Win32FileSystem, TheNulDeviceIsWrittenWithoutTheCut) {
  for (const char* device : {"NUL", "nul"}) {
    const auto file = files_->openForWriting(device);
    EXPECT_FALSE(file->canBeCut()) << device;
    file->write(std::string(2000, 'x'));
    file->close();
  }
}

// A check opens a device as the run does, since only that shows whether it is there, and
// writes nothing to it. A device that Windows has no name for (COM3 and LPT1 under Wine, on
// most machines too) fails both alike. NUL is always there.
TEST_F(Win32FileSystem, ACheckOpensADeviceAsTheRunDoesAndFailsAsItFails) {
  for (const std::string device : {"COM3", "LPT1", "nul", "CON"}) {
    const std::string path = at(device);
    const std::string checked = messageOf([&] { checkWritable(*files_, path); });
    EXPECT_EQ(messageOf([&] { files_->openForWriting(path)->close(); }), checked) << device;
    wchar_t target[MAX_PATH];
    if (!QueryDosDeviceW(widePath(device).c_str(), target, MAX_PATH)) {
      EXPECT_EQ(checked,
                "cannot open '" + path + "' for writing: " + windowsReason(ERROR_FILE_NOT_FOUND))
          << device;
    }
  }
  EXPECT_EQ(messageOf([&] { checkWritable(*files_, at("NUL")); }), "");
  EXPECT_EQ(listDirectory(dir_.path()), std::vector<std::string>{});
}

// Two paths are one file where Windows makes one place of them, without regard to letter
// case, before the file exists too; a device is never one file, even with itself.
TEST_F(Win32FileSystem, NamesThatDifferOnlyInLetterCaseAreOneFile) {
  writeFile(at("screen.txt"), "x");
  fs::create_directory(dir_.path() / "sub");
  const struct {
    std::string first, second;
    bool same;
  } cases[] = {
      {at("screen.txt"), at("SCREEN.TXT"), true},
      {at("new.txt"), at("New.Txt"), true},  // neither exists yet
      {at("screen.txt"), dir_.path().string() + "\\.\\screen.txt", true},
      {at("new.txt"), at("sub\\..\\new.txt"), true},
      {at("new.txt"), at("sub/../NEW.TXT"), true},
      {"brellnx-never-made.txt", ".\\brellnx-never-made.txt", true},
      {at("screen.txt"), at("other.txt"), false},
      {at("screen.txt"), at("new.txt"), false},  // one exists
      {"NUL", "nul.txt", false},
      {"NUL", "NUL", false},
      {"CON", "con", false},
      {dir_.path().string(), dir_.path().string() + "\\.", false},            // a directory
      {at("nowhere\\x.txt"), at("nowhere\\.\\x.txt"), false},                 // never made
      {at(std::string(256, 'n')), at(".\\" + std::string(256, 'n')), false},  // too long
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files_->sameFile(c.first, c.second), c.same) << c.first << " and " << c.second;
  }
}

TEST_F(Win32FileSystem, CheckingAPathSaysWhatOpeningItWould) {
  // What opening `path` for writing fails with, as the run opens it; nothing is made.
  const auto runsOwnFailure = [&](const std::string& path) {
    return messageOf([&] { files_->openForWriting(path)->close(); });
  };
  writeFile(at("read-only"), "x");
  SetFileAttributesW(widePath(at("read-only")).c_str(), FILE_ATTRIBUTE_READONLY);
  fs::create_directory(dir_.path() / "dir");
  const std::string denied = windowsReason(ERROR_ACCESS_DENIED);
  const struct {
    std::string path;
    std::string message;  // empty when it could be written
  } cases[] = {
      {at("new"), ""},
      // Refused by the run's own opening, or, under Wine as root, written by it too.
      {at("read-only"), runsOwnFailure(at("read-only"))},
      {at("dir"), "cannot open '" + at("dir") + "' for writing: " + denied},
      {at("missing\\new"), "cannot create '" + at("missing\\new") +
                               "': " + windowsReason(ERROR_PATH_NOT_FOUND) +
                               " (there is no directory '" + at("missing") + "')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messageOf([&] { checkWritable(*files_, c.path); }), c.message) << c.path;
  }
  SetFileAttributesW(widePath(at("read-only")).c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(listDirectory(dir_.path()), (std::vector<std::string>{"dir", "read-only"}));
}

TEST_F(Win32FileSystem, AFailureGivesTheSystemsTextInOneLine) {
  EXPECT_EQ(messageOf([&] { files_->openForReading(at("missing")); }),
            "cannot open '" + at("missing") + "': " + windowsReason(ERROR_FILE_NOT_FOUND));
  for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                           ERROR_DISK_FULL, ERROR_SHARING_VIOLATION}) {
    const std::string reason = windowsReason(code);
    EXPECT_FALSE(reason.empty()) << code;
    EXPECT_EQ(reason.find_first_of("\r\n"), std::string::npos) << code << ": " << reason;
    EXPECT_NE(reason.back(), ' ') << code << ": " << reason;
  }
}

// A standard handle that the process was started without is NUL afterwards; the others are
// left as they are.
TEST_F(Win32FileSystem, AMissingStandardHandleBecomesNul) {
  const DWORD streams[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE saved[3];
  for (int i = 0; i < 3; ++i) saved[i] = GetStdHandle(streams[i]);
  for (int missing = 0; missing < 3; ++missing) {
    SetStdHandle(streams[missing], nullptr);
    openClosedStandardStreams();
    for (int i = 0; i < 3; ++i) {
      const HANDLE now = GetStdHandle(streams[i]);
      if (i != missing) {
        EXPECT_EQ(now, saved[i]) << "stream " << i << " with " << missing << " missing";
        continue;
      }
      const OwnedHandle null(now);
      char byte = 'x';
      DWORD took = 0;
      EXPECT_EQ(GetFileType(now), static_cast<DWORD>(FILE_TYPE_CHAR)) << missing;
      if (streams[i] == STD_INPUT_HANDLE) {
        EXPECT_TRUE(ReadFile(now, &byte, 1, &took, nullptr) && took == 0) << "input not at its end";
      } else {
        EXPECT_TRUE(WriteFile(now, &byte, 1, &took, nullptr) && took == 1) << i << " takes nothing";
      }
      SetStdHandle(streams[i], saved[i]);
    }
  }
}

TEST_F(Win32FileSystem, StandardErrorLinesEndWithCrLf) {
  const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
  {
    const OwnedHandle file(CreateFileW(widePath(at("err")).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
    SetStdHandle(STD_ERROR_HANDLE, file.get());
    writeStandardError("brellnx: one line\n");
    SetStdHandle(STD_ERROR_HANDLE, saved);
  }
  EXPECT_EQ(readFile(at("err")), "brellnx: one line\r\n");
}

}  // namespace
}  // namespace brellnx::test
