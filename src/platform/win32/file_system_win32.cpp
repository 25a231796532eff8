#include <windows.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/system_error.h"
#include "platform/win32/win32_io.h"

namespace brellnx {
namespace {

// The one place where a Windows error code becomes an error.
[[noreturn]] void throwSystemError(std::string_view operation, const std::string& path,
                                   DWORD error) {
  throw systemError(operation, path, windowsReason(error));
}

// A board may hold a screen open while it shows it to a caller, and an editor may hold an
// input file open: neither stops a run.
constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

class Win32InputFile : public InputFile {
 public:
  Win32InputFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  std::size_t read(std::span<char> into) override {
    constexpr std::size_t kLargestRead = 1 << 30;
    DWORD got = 0;
    const auto size = static_cast<DWORD>(std::min(into.size(), kLargestRead));
    if (ReadFile(handle_.get(), into.data(), size, &got, nullptr)) return got;
    const DWORD error = GetLastError();
    // A pipe whose writer has closed it has come to its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    throwSystemError("read", path_, error);
  }

 private:
  OwnedHandle handle_;
  std::string path_;
};

class Win32OutputFile : public OutputFile {
 public:
  Win32OutputFile(HANDLE handle, std::string path, bool disk)
      : handle_(handle), path_(std::move(path)), disk_(disk) {}

  bool canBeCut() const override { return disk_; }

  void cutHere() override {
    // With no byte after here there is nothing to cut. Wine fails even that cut on a full
    // disk, and the write after it is what says the disk is full.
    LARGE_INTEGER here{}, size{};
    if (SetFilePointerEx(handle_.get(), {}, &here, FILE_CURRENT) &&
        GetFileSizeEx(handle_.get(), &size) && size.QuadPart <= here.QuadPart) {
      return;
    }
    if (!SetEndOfFile(handle_.get())) throwSystemError("cut", path_, GetLastError());
  }

  void write(std::string_view bytes) override {
    if (!writeAll(handle_.get(), bytes)) throwSystemError("write", path_, GetLastError());
  }

  void close() override {
    if (const DWORD error = handle_.closeNow()) throwSystemError("close", path_, error);
  }

 private:
  OwnedHandle handle_;
  std::string path_;
  bool disk_;
};

HANDLE openForWritingOnly(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, kShared, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    const HANDLE handle =
        CreateFileW(widePath(path).c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throwSystemError("open", path, GetLastError());
    return std::make_unique<Win32InputFile>(handle, path);
  }

  std::unique_ptr<OutputFile> openForWriting(const std::string& path) override {
    const std::wstring wide = widePath(path);
    HANDLE handle = openForWritingOnly(wide, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
      handle = openForWritingOnly(wide, CREATE_NEW);
      // Made meanwhile by someone else: open it as it is now.
      if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
        handle = openForWritingOnly(wide, OPEN_EXISTING);
      }
    }
    if (handle == INVALID_HANDLE_VALUE) throwSystemError("create", path, GetLastError());
    OwnedHandle opened(handle);
    // A character device (NUL, CON, COM1) or a pipe has no length to cut.
    const DWORD type = GetFileType(handle);
    if (const DWORD error = GetLastError(); type == FILE_TYPE_UNKNOWN && error != NO_ERROR) {
      throwSystemError("create", path, error);
    }
    return std::make_unique<Win32OutputFile>(opened.release(), path, type == FILE_TYPE_DISK);
  }
};

}  // namespace

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace brellnx
