#ifndef BRELLNX_PLATFORM_WIN32_WIN32_IO_H_
#define BRELLNX_PLATFORM_WIN32_WIN32_IO_H_

#include <windows.h>

#include <string>
#include <string_view>

namespace brellnx {

// Owns a handle and closes it when dropped.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() {
    if (valid()) CloseHandle(handle_);
  }

  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }

  // Gives the handle up to the caller, who closes it.
  HANDLE release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }

  // Closes now and returns the error CloseHandle reported, or ERROR_SUCCESS.
  DWORD closeNow() {
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed ? ERROR_SUCCESS : GetLastError();
  }

 private:
  HANDLE handle_;
};

// Writes all of `bytes` to `handle`, going on after a partial write. False when the system
// took no more, with GetLastError saying why (ERROR_DISK_FULL when it took nothing and said
// nothing); throws StopRequested instead when a stop cancelled the write or waits, or came
// before a block that the run had not acted on.
bool writeAll(HANDLE handle, std::string_view bytes);

// The full, normalised path of the file or directory open as `handle`, in capitals as Windows
// names files without regard to case (the invariant locale's, from kernel32, so that the
// program needs no DLL but Windows' core ones); empty where the system cannot tell. For a file
// system that gives no file id (some SMB shares), to stand for the file's identity.
std::wstring finalPathInCapitals(HANDLE handle);

// The system's text for an error code from GetLastError, from FormatMessage: one line, without
// the CR LF it ends with, in the OEM code page like the rest of a message.
std::string windowsReason(DWORD error);

// A line that ends in a line feed alone on Linux ends in CR LF on Windows, as a program's
// text-mode standard output and error write it. Other bytes pass as they are.
std::string withCrLf(std::string_view text);

// A path from brellnx.cfg, bytes in code page 437 like the rest of that file, as the wide file
// calls take it: the same file on every Windows, whatever its OEM code page (850 in Germany,
// 932 in Japan), so that one brellnx.cfg names one file everywhere.
std::wstring widePath(const std::string& path);

// True when `handle` is a console: standard input or output that is not redirected.
bool isConsole(HANDLE handle);

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_WIN32_WIN32_IO_H_
