#include <windows.h>

#include "platform/current_directory.h"

namespace brellnx {
namespace {

// A name from the system in the OEM code page, as the system's reasons in a message are; a
// character that it lacks becomes a question mark.
std::string oemText(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_OEMCP, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string converted(size, '\0');
  WideCharToMultiByte(CP_OEMCP, 0, text, length, converted.data(), size, nullptr, nullptr);
  return converted;
}

class Win32CurrentDirectory : public CurrentDirectory {
 public:
  std::string name() override {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD size = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
      if (size == 0) return {};
      if (size < path.size()) return oemText(path.data(), static_cast<int>(size));
      path.resize(size);
    }
  }

  std::optional<std::vector<std::string>> entries() override {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(L"*", &found);
    if (search == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_NOT_FOUND) return std::vector<std::string>{};
      return std::nullopt;
    }
    std::vector<std::string> names;
    do {
      const std::wstring entry = found.cFileName;
      if (entry != L"." && entry != L"..") {
        names.push_back(oemText(entry.data(), static_cast<int>(entry.size())));
      }
    } while (FindNextFileW(search, &found));
    const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    if (!complete) return std::nullopt;
    return names;
  }

  bool caseSensitive() const override { return false; }
};

}  // namespace

std::unique_ptr<CurrentDirectory> makeCurrentDirectory() {
  return std::make_unique<Win32CurrentDirectory>();
}

}  // namespace brellnx
