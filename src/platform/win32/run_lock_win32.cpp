#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdint>
#include <string>

#include "platform/run_lock.h"
#include "platform/win32/win32_io.h"

namespace brellnx {
namespace {

std::wstring hexDigits(const unsigned char* bytes, std::size_t size) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  std::wstring text;
  for (std::size_t i = size; i-- > 0;) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
  return text;
}

template <typename Number>
std::wstring hexOf(const Number& number) {
  return hexDigits(reinterpret_cast<const unsigned char*>(&number), sizeof number);
}

bool allZero(const unsigned char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Where a file system gives no identity (some SMB shares report 0), the directory's full,
// normalised path in capitals, hashed (FNV-1a) to keep the name short.
std::wstring pathIdentity(HANDLE directory) {
  const std::wstring path = finalPathInCapitals(directory);
  if (path.empty()) return {};
  std::uint64_t hash = 14695981039346656037ull;
  for (const wchar_t c : path) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ull;
  return L"path-" + hexOf(hash);
}

// The directory's identity: its volume's serial number and its file id (128 bits where the
// file system has them, as ReFS does), which every spelling of its name shares: subst, UNC,
// 8.3 and letter case alike. Empty when the system tells none.
std::wstring identity(HANDLE directory) {
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(directory, FileIdInfo, &id, sizeof id) &&
      !allZero(id.FileId.Identifier, sizeof id.FileId.Identifier)) {
    return hexOf(id.VolumeSerialNumber) + L"-" +
           hexDigits(id.FileId.Identifier, sizeof id.FileId.Identifier);
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(directory, &info) &&
      (info.nFileIndexHigh != 0 || info.nFileIndexLow != 0)) {
    return hexOf(info.dwVolumeSerialNumber) + L"-" + hexOf(info.nFileIndexHigh) +
           hexOf(info.nFileIndexLow);
  }
  return pathIdentity(directory);
}

// Any authenticated user may wait for the mutex and release it (SYNCHRONIZE and
// MUTEX_MODIFY_STATE), and nothing more: a run as a service and a run by the sysop meet at it
// whichever of them made it.
constexpr wchar_t kWhoMayTakeIt[] = L"D:(A;;0x00100001;;;AU)";
constexpr DWORD kTakingAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// A named mutex whose name is the directory's identity. In the Global\ namespace, which all
// sessions share: a run that a service or a scheduled task starts in session 0 and a run by
// the sysop on the desktop must meet at it, and Local\ would give each session a mutex of its
// own. A mutex needs no privilege there (a file mapping would). Null, with `error` set, when
// the directory or the mutex cannot be opened.
HANDLE openRunMutex(DWORD& error) {
  const OwnedHandle directory(CreateFileW(
      L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const std::wstring id = directory.valid() ? identity(directory.get()) : L"";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (id.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                        kWhoMayTakeIt, SDDL_REVISION_1, &descriptor, nullptr)) {
    error = GetLastError();
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const std::wstring name = L"Global\\brellnx-run-" + id;
  const HANDLE mutex = CreateMutexExW(&attributes, name.c_str(), 0, kTakingAccess);
  error = GetLastError();
  LocalFree(descriptor);
  return mutex;
}

class Win32RunLock : public RunLock {
 public:
  Win32RunLock() : mutex_(openRunMutex(error_)) {}
  Win32RunLock(const Win32RunLock&) = delete;
  Win32RunLock& operator=(const Win32RunLock&) = delete;
  ~Win32RunLock() override {
    if (owned_) ReleaseMutex(mutex_.get());
  }

  // The mutex's handle stays open, and the mutex owned, for the run's whole length, so that
  // two runs never mix their screens. A mutex that a run left behind as it died (abandoned)
  // is taken as free: that run writes no more.
  LockTry tryLock() override {
    if (!mutex_.valid()) return {LockTry::Result::kCannotLock, windowsReason(error_)};
    switch (WaitForSingleObject(mutex_.get(), 0)) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED:
        owned_ = true;
        return {LockTry::Result::kTaken, {}};
      case WAIT_TIMEOUT:
        return {LockTry::Result::kHeld, {}};
      default:
        return {LockTry::Result::kCannotLock, windowsReason(GetLastError())};
    }
  }

  // A mutex does not tell who owns it.
  std::optional<long long> holder() override { return std::nullopt; }

 private:
  DWORD error_ = ERROR_SUCCESS;  // before mutex_, which is made with it
  OwnedHandle mutex_;
  bool owned_ = false;
};

}  // namespace

std::unique_ptr<RunLock> makeRunLock() { return std::make_unique<Win32RunLock>(); }

}  // namespace brellnx
