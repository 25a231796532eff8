#include "platform/win32/win32_io.h"

#include <algorithm>

#include "common/messages.h"
#include "platform/standard_streams.h"
#include "platform/stops.h"

namespace brellnx {

bool writeAll(HANDLE handle, std::string_view bytes) {
  constexpr std::size_t kLargestWrite = 1 << 30;
  while (!bytes.empty()) {
    DWORD took = 0;
    const auto size = static_cast<DWORD>(std::min(bytes.size(), kLargestWrite));
    throwIfUnhandledStop();
    if (!WriteFile(handle, bytes.data(), size, &took, nullptr)) {
      throwIfInterruptingStop();
      return false;
    }
    if (took == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes.remove_prefix(took);
  }
  return true;
}

std::wstring finalPathInCapitals(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
    if (size == 0) return {};
    if (size < path.size()) {
      path.resize(size);
      break;
    }
    path.resize(size);
  }
  std::wstring capitals(path.size(), L'\0');
  const int size = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, path.data(),
                                 static_cast<int>(path.size()), capitals.data(),
                                 static_cast<int>(capitals.size()), nullptr, nullptr, 0);
  if (size <= 0) return path;
  capitals.resize(static_cast<std::size_t>(size));
  return capitals;
}

std::string windowsReason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (length > 0) {
    const int size = WideCharToMultiByte(CP_OEMCP, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    reason.resize(size > 0 ? size : 0);
    WideCharToMultiByte(CP_OEMCP, 0, text, static_cast<int>(length), reason.data(), size, nullptr,
                        nullptr);
  }
  LocalFree(text);
  // A few texts run over two lines; the message is one.
  std::replace_if(
      reason.begin(), reason.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  reason.erase(reason.find_last_not_of(' ') + 1);
  if (reason.empty()) reason = unnamedSystemError(error);
  return reason;
}

// Code page 437 gives every byte a character, so the conversion fails only where the system
// lacks that code page; the path is then empty, which no file call takes.
std::wstring widePath(const std::string& path) {
  constexpr UINT kPathCodePage = 437;
  if (path.empty()) return {};
  const int length = static_cast<int>(path.size());
  const int size =
      MultiByteToWideChar(kPathCodePage, MB_ERR_INVALID_CHARS, path.data(), length, nullptr, 0);
  if (size <= 0) return {};
  std::wstring wide(size, L'\0');
  if (MultiByteToWideChar(kPathCodePage, MB_ERR_INVALID_CHARS, path.data(), length, wide.data(),
                          size) != size) {
    return {};
  }
  return wide;
}

bool isConsole(HANDLE handle) {
  DWORD mode;
  return GetConsoleMode(handle, &mode) != 0;
}

std::string withCrLf(std::string_view text) {
  std::string lines;
  for (const char c : text) {
    if (c == '\n' && !lines.ends_with('\r')) lines += '\r';
    lines += c;
  }
  return lines;
}

namespace {

// Best effort, as standard_streams.h says: a stop that comes while the stream is full ends
// the write, and the stop is what the process reports.
void writeBestEffort(DWORD which, std::string_view text) {
  try {
    writeAll(GetStdHandle(which), withCrLf(text));
  } catch (const StopRequested&) {
  }
}

}  // namespace

void writeStandardOutput(std::string_view text) { writeBestEffort(STD_OUTPUT_HANDLE, text); }

void writeStandardError(std::string_view text) { writeBestEffort(STD_ERROR_HANDLE, text); }

// A file that Windows opens never takes a standard handle's place. A process started without
// a standard handle (null) would fail at its first text, though, where on POSIX a closed
// stream is now the null device: it gets NUL too, which takes everything and keeps nothing.
void openClosedStandardStreams() {
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    const HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(stream, null);
  }
}

}  // namespace brellnx
