#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <utility>
#include <vector>

#include "common/messages.h"
#include "platform/file_system.h"
#include "platform/standard_output_file.h"
#include "platform/stops.h"
#include "platform/system_failure.h"
#include "platform/win32/system_failure_win32.h"
#include "platform/win32/win32_io.h"

namespace brellnx {
namespace {

// The one place where a Windows error code becomes an error. A call that failed while a stop
// waits, or that the stop cancelled, gives up for the stop instead.
[[noreturn]] void throwSystemError(Operation operation, const std::string& path, DWORD error,
                                   std::string_view purpose = {}) {
  throwIfInterruptingStop();
  throw systemError(operation, path, windowsReason(error), failureOf(error), purpose);
}

// What a missing file, or a missing directory on its path, says.
bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Where a file system gives no file id (some SMB shares), the file's final path in capitals
// stands for it; its UTF-16 bytes are only ever compared.
std::string finalPath(HANDLE handle) {
  const std::wstring path = finalPathInCapitals(handle);
  return std::string(reinterpret_cast<const char*>(path.data()), path.size() * sizeof(wchar_t));
}

// The serial number of the volume that holds the current directory, or 0 where it cannot be
// looked at.
std::uint64_t currentDirectoryVolume() {
  const OwnedHandle directory(CreateFileW(
      L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  FILE_ID_INFO id;
  if (!directory.valid() ||
      !GetFileInformationByHandleEx(directory.get(), FileIdInfo, &id, sizeof id)) {
    return 0;
  }
  return id.VolumeSerialNumber;
}

// What the open `handle` is: for a file on a disk, its identity (the volume's serial number
// and the file id, 128 bits where the file system has them), its size and when it was last
// written; for anything else (a device, a pipe), no file at all. Wine answers FileIdInfo, but
// not always the older call, for a handle it made from a Linux descriptor (standard output
// redirected to a file), and gives such a handle volume 0. The current directory's volume
// stands in there: the inputs are named from it, so that a standard stream sent into one is
// that one file.
FileStamp stampOf(HANDLE handle) {
  FileStamp stamp;
  if (GetFileType(handle) != FILE_TYPE_DISK) return stamp;
  FileIdentity& identity = stamp.identity;
  FILE_ID_INFO id;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    identity.volume = id.VolumeSerialNumber != 0 ? id.VolumeSerialNumber : currentDirectoryVolume();
    static_assert(sizeof id.FileId.Identifier == sizeof identity.number);
    std::memcpy(identity.number.data(), id.FileId.Identifier, sizeof identity.number);
  } else if (GetFileInformationByHandle(handle, &info)) {
    identity.volume = info.dwVolumeSerialNumber;
    identity.number = {(ULONGLONG{info.nFileIndexHigh} << 32) | info.nFileIndexLow, 0};
  } else {
    return stamp;
  }
  identity.regular = true;
  if (identity.number == std::array<std::uint64_t, 2>{}) identity.fullPath = finalPath(handle);
  LARGE_INTEGER size{};
  if (GetFileSizeEx(handle, &size)) stamp.size = static_cast<std::uint64_t>(size.QuadPart);
  FILETIME written{};
  if (GetFileTime(handle, nullptr, nullptr, &written)) {
    stamp.modified = static_cast<std::int64_t>((ULONGLONG{written.dwHighDateTime} << 32) |
                                               written.dwLowDateTime);
  }
  return stamp;
}

// The file at `path` as it is now; none for anything but a file on a disk (a device, a pipe,
// a directory, a missing file): a directory opens only with FILE_FLAG_BACKUP_SEMANTICS, which
// is not asked for.
std::optional<FileStamp> stampAt(const std::string& path) {
  const OwnedHandle file(CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.valid()) return std::nullopt;
  FileStamp stamp = stampOf(file.get());
  if (!stamp.identity.regular) return std::nullopt;
  return stamp;
}

// The absolute path that Windows makes of `path` against the current drive and directory.
std::wstring fullPath(const std::string& path) {
  const std::wstring wide = widePath(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) return {};
    if (size < full.size()) return full.substr(0, size);
    full.resize(size);
  }
}

// `full` without the prefix of Windows' device namespace (\\.\ or \\?\) where what follows
// names a place on a volume: \\.\Z:\x is Z:\x.
std::wstring withoutDevicePrefix(const std::wstring& full) {
  if (full.size() < 6 || full[0] != L'\\' || full[1] != L'\\' || full[3] != L'\\' ||
      (full[2] != L'.' && full[2] != L'?')) {
    return full;
  }
  const std::wstring rest = full.substr(4);
  if (rest.size() >= 3 && std::iswalpha(rest[0]) && rest[1] == L':' &&
      (rest[2] == L'\\' || rest[2] == L'/')) {
    return rest;
  }
  if (rest.size() > 4 && CompareStringOrdinal(rest.data(), 4, L"UNC\\", 4, TRUE) == CSTR_EQUAL) {
    return L"\\" + rest.substr(3);
  }
  return full;
}

// The files that a check found the run would make, by their full paths, so that a later
// screen's path that goes through one of them fails in the check as in the run ("x", then
// "x\y").
using MadeFiles = std::vector<std::wstring>;

bool isMade(const MadeFiles& made, const std::string& path) {
  if (made.empty()) return false;
  const std::wstring full = withoutDevicePrefix(fullPath(path));
  return std::any_of(made.begin(), made.end(), [&](const std::wstring& file) {
    return CompareStringOrdinal(file.data(), static_cast<int>(file.size()), full.data(),
                                static_cast<int>(full.size()), TRUE) == CSTR_EQUAL;
  });
}

// True when there is no file at `path` but its directory is there, so that a file can be
// made there.
bool isMissingFile(const std::string& path) {
  return GetFileAttributesW(widePath(path).c_str()) == INVALID_FILE_ATTRIBUTES &&
         GetLastError() == ERROR_FILE_NOT_FOUND;
}

// Creating `path` failed with `error`. For a missing directory on the way, or a file where a
// directory should be (Windows says only that it cannot find the path), the message names it.
// A file in `made` counts as there, as the run finds it by then.
[[noreturn]] void throwCreateError(const std::string& path, DWORD error,
                                   const MadeFiles& made = {}) {
  throwIfInterruptingStop();
  std::string note;
  if (error == ERROR_PATH_NOT_FOUND) {
    note = inTheWay(path, "\\/", [&made](const std::string& directory) {
      const DWORD attributes = GetFileAttributesW(widePath(directory).c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        return attributes & FILE_ATTRIBUTE_DIRECTORY ? OnTheWay::kDirectory
                                                     : OnTheWay::kNoDirectory;
      }
      const DWORD looked = GetLastError();
      if (isMade(made, directory)) return OnTheWay::kNoDirectory;
      return isMissing(looked) ? OnTheWay::kMissing : OnTheWay::kUnknown;
    });
  }
  throw systemError(Operation::kCreate, path, windowsReason(error), failureOf(error), {}, note);
}

// True when a name on `path` is longer than Windows' file systems take (255 characters on
// NTFS, FAT32 and exFAT alike). Told from the text, as Wine tells no such name from a missing
// file, and a check would pass what creating then refuses.
bool hasNameTooLong(const std::string& path) {
  constexpr std::size_t kLongestName = 255;
  const std::wstring wide = widePath(path);
  for (std::size_t at = 0; at <= wide.size();) {
    const std::size_t end = std::min(wide.find_first_of(L"\\/", at), wide.size());
    if (end - at > kLongestName) return true;
    at = end + 1;
  }
  return false;
}

// A board may hold a screen open while it shows it to a caller, and an editor may hold an
// input file open: neither stops a run.
constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

class Win32InputFile : public InputFile {
 public:
  Win32InputFile(HANDLE handle, std::string path)
      : handle_(handle), path_(std::move(path)), stamp_(stampOf(handle)) {}

  const FileStamp& stamp() const override { return stamp_; }

  std::size_t read(std::span<char> into) override {
    constexpr std::size_t kLargestRead = 1 << 30;
    DWORD got = 0;
    const auto size = static_cast<DWORD>(std::min(into.size(), kLargestRead));
    throwIfUnhandledStop();  // a stop ends an endless input within one block
    if (ReadFile(handle_.get(), into.data(), size, &got, nullptr)) return got;
    const DWORD error = GetLastError();
    throwIfInterruptingStop();
    // A pipe whose writer has closed it has come to its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    throwSystemError(Operation::kRead, path_, error);
  }

 private:
  OwnedHandle handle_;
  std::string path_;
  FileStamp stamp_;
};

// True when a write that failed with `error` may have left part of a screen in the file: no
// room, a quota, or an I/O error.
bool leavesPartOfAScreen(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_WRITE_FAULT:
      return true;
    default:
      return false;
  }
}

// The writer's own file opened again for reading only, shared as the run shares its files,
// from its start; nullptr where Windows refuses (a mode or another program's sharing).
std::unique_ptr<InputFile> reopenHandle(HANDLE handle, const std::string& path) {
  const HANDLE again =
      ReOpenFile(handle, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (again == INVALID_HANDLE_VALUE || again == nullptr) return nullptr;
  return std::make_unique<Win32InputFile>(again, path);
}

class Win32OutputFile : public OutputFile {
 public:
  Win32OutputFile(HANDLE handle, std::string path, bool disk)
      : handle_(handle),
        path_(std::move(path)),
        disk_(disk),
        opened_(stampOf(handle)),
        identity_(opened_.identity) {}
  Win32OutputFile(const Win32OutputFile&) = delete;
  Win32OutputFile& operator=(const Win32OutputFile&) = delete;
  ~Win32OutputFile() override { unlock(); }

  FileIdentity identity() const override { return identity_; }

  bool canBeCut() const override { return disk_; }

  void cutHere() override {
    // With no byte after here there is nothing to cut. Wine fails even that cut on a full
    // disk, and the write after it is what says the disk is full.
    LARGE_INTEGER here{}, size{};
    if (SetFilePointerEx(handle_.get(), {}, &here, FILE_CURRENT) &&
        GetFileSizeEx(handle_.get(), &size) && size.QuadPart <= here.QuadPart) {
      return;
    }
    if (!SetEndOfFile(handle_.get())) throwSystemError(Operation::kCut, path_, GetLastError());
  }

  void write(std::string_view bytes) override {
    if (writeAll(handle_.get(), bytes)) return;
    const DWORD error = GetLastError();
    LARGE_INTEGER size{};
    // A device holds nothing that its size could tell.
    if (!leavesPartOfAScreen(error) || !disk_ || !GetFileSizeEx(handle_.get(), &size)) {
      throwSystemError(Operation::kWrite, path_, error);
    }
    throwIfInterruptingStop();
    throw systemError(Operation::kWrite, path_, windowsReason(error), failureOf(error), {},
                      heldNote(static_cast<unsigned long long>(size.QuadPart)));
  }

  void close() override {
    unlock();
    if (const DWORD error = handle_.closeNow()) throwSystemError(Operation::kClose, path_, error);
  }

  FileStamp openedStamp() const override { return opened_; }

  std::unique_ptr<InputFile> reopenForReading() override {
    return reopenHandle(handle_.get(), path_);
  }

  // Windows lets a closed handle's locks go only when it has the resources to, so the lock is
  // let go first, at the screen's close.
  LockTry tryLockForWriting() override {
    if (!disk_) return {LockTry::Result::kTaken, {}};
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(kScreenLockOffset);
    range.OffsetHigh = static_cast<DWORD>(kScreenLockOffset >> 32);
    if (LockFileEx(handle_.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &range)) {
      locked_ = true;
      return {LockTry::Result::kTaken, {}};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      return {LockTry::Result::kHeld, {}};
    }
    return {LockTry::Result::kCannotLock, windowsReason(error)};
  }

 private:
  void unlock() {
    if (!std::exchange(locked_, false)) return;
    OVERLAPPED range{};
    range.Offset = static_cast<DWORD>(kScreenLockOffset);
    range.OffsetHigh = static_cast<DWORD>(kScreenLockOffset >> 32);
    UnlockFileEx(handle_.get(), 0, 1, 0, &range);
  }

  OwnedHandle handle_;
  std::string path_;
  bool disk_;
  FileStamp opened_;
  FileIdentity identity_;
  bool locked_ = false;
};

HANDLE openForWritingOnly(const std::wstring& path, DWORD disposition) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, kShared, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// True when Windows takes `path` for a device (COM3, LPT1, NUL; on older Windows in any
// directory and with an extension too), which it then names in full as \\.\COM3. A path
// through the device namespace to a place on a volume (\\.\Z:\x, \\.\UNC\server\share\x)
// names a file like any other.
bool namesDevice(const std::string& path) {
  const std::wstring full = fullPath(path);
  return full.starts_with(L"\\\\.\\") && withoutDevicePrefix(full) == full;
}

// A device is opened, never created: there is no file of its name to make, and only opening
// tells whether it is there (a COM port that the machine lacks).
OwnedHandle openDevice(const std::string& path) {
  const HANDLE handle = openForWritingOnly(widePath(path), OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE)
    throwSystemError(Operation::kOpen, path, GetLastError(), kForWriting);
  return OwnedHandle(handle);
}

// How a screen file is opened: by the run, or by a check, which takes the same steps in a way
// that changes nothing.
enum class Opening { kRun, kCheck };

// The one way a screen's path that names no device is opened: the file as it is, opened for
// writing only and never cut here, or made when it is missing. A check closes what it opened,
// and where the run would make the file, makes nothing: what only creating can find (a name
// that the file system refuses) is left to the run. The handle is invalid for a check, and
// `opened` takes the identity of the file that the check opened.
// `made` takes, for a check, the file that the run would make.
OwnedHandle openOrCreate(const std::string& path, Opening opening, FileIdentity& opened,
                         MadeFiles* made = nullptr) {
  if (hasNameTooLong(path)) throwCreateError(path, ERROR_FILENAME_EXCED_RANGE);
  const std::wstring wide = widePath(path);
  HANDLE handle = openForWritingOnly(wide, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE && !isMissing(GetLastError())) {
    throwSystemError(Operation::kOpen, path, GetLastError(), kForWriting);
  }
  if (opening == Opening::kCheck) {
    const DWORD error = GetLastError();
    const OwnedHandle checked(handle);
    if (checked.valid()) opened = stampOf(checked.get()).identity;
    static const MadeFiles none;
    if (!checked.valid() && error != ERROR_FILE_NOT_FOUND) {
      throwCreateError(path, error, made ? *made : none);
    }
    // A missing name that ends in a separator ("new\") is no file to make: Windows refuses
    // the name itself when it is created.
    if (!checked.valid() && path.find_last_of("\\/") + 1 == path.size()) {
      throwCreateError(path, ERROR_INVALID_NAME);
    }
    if (!checked.valid() && made) made->push_back(withoutDevicePrefix(fullPath(path)));
    return OwnedHandle(INVALID_HANDLE_VALUE);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    handle = openForWritingOnly(wide, CREATE_NEW);
    // Made meanwhile by someone else: open it as it is now.
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
      handle = openForWritingOnly(wide, OPEN_EXISTING);
    }
  }
  if (handle == INVALID_HANDLE_VALUE) throwCreateError(path, GetLastError());
  return OwnedHandle(handle);
}

class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    const HANDLE handle =
        CreateFileW(widePath(path).c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throwSystemError(Operation::kOpen, path, GetLastError());
    return std::make_unique<Win32InputFile>(handle, path);
  }

  // The name is looked at before it is opened: standard output's own file is never opened a
  // second time, which would write from its start.
  std::unique_ptr<OutputFile> openForWriting(const std::string& path) override {
    if (isStandardOutput(stampAt(path))) {
      return std::make_unique<StandardOutputFile>(path, standardOutput());
    }
    FileIdentity unused;
    OwnedHandle opened =
        namesDevice(path) ? openDevice(path) : openOrCreate(path, Opening::kRun, unused);
    const HANDLE handle = opened.get();
    // A character device (NUL, CON, COM1) or a pipe has no length to cut.
    const DWORD type = GetFileType(handle);
    if (const DWORD error = GetLastError(); type == FILE_TYPE_UNKNOWN && error != NO_ERROR) {
      throwSystemError(Operation::kCreate, path, error);
    }
    return std::make_unique<Win32OutputFile>(opened.release(), path, type == FILE_TYPE_DISK);
  }

  // The run's own opening, with the same access and sharing, and nothing cut or made: a
  // file's security, a file that another program holds open and a device are all found as
  // the run finds them.
  std::string checkWritable(const std::string& path, FileIdentity& opened) override {
    opened = {};
    if (namesDevice(path)) {
      openDevice(path);
    } else {
      openOrCreate(path, Opening::kCheck, opened, &madeByCheck_);
    }
    return {};
  }

  std::optional<FileStamp> stampOf(const std::string& path) override { return stampAt(path); }

  FileIdentity standardStreamIdentity(Stream stream) override {
    if (stream == Stream::kOutput) return standardOutput();
    return brellnx::stampOf(GetStdHandle(STD_ERROR_HANDLE)).identity;
  }

  // Windows names files without regard to letter case, so two texts that differ only there
  // name one file even before it exists; so do "x", ".\x" and "sub\..\x", which it makes one
  // full path. A device (NUL and nul.txt, say) is no file at all, and a path that cannot be
  // looked at (too long, past a file) names no file to be made. Screens written to standard
  // output's own file are appended there in order. Each path is looked at once for its file;
  // where neither holds one, each is asked again whether it is missing, which the first look
  // cannot tell from a directory.
  bool sameFile(const std::string& first, const std::string& second) override {
    if (namesDevice(first) || namesDevice(second)) return false;
    const std::optional<FileStamp> one = stampAt(first);
    if (isStandardOutput(one)) return false;
    const std::optional<FileStamp> other = stampAt(second);
    if (isStandardOutput(other)) return false;
    if (one) return other && isOneFile(one->identity, other->identity);
    if (hasNameTooLong(first) || !isMissingFile(first) || !isMissingFile(second)) return false;
    const std::wstring a = withoutDevicePrefix(fullPath(first));
    const std::wstring b = withoutDevicePrefix(fullPath(second));
    return !a.empty() && CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
  }

  // Where `written` is standard output's own file, a `second` that is one with it is that file
  // too, and is told as such.
  bool sameFile(const FileIdentity& written, const std::string& second) override {
    if (!written.regular || namesDevice(second)) return false;
    const std::optional<FileStamp> other = stampAt(second);
    return other && !isStandardOutput(other) && isOneFile(written, other->identity);
  }

  FileStamp standardStreamStamp(Stream stream) override {
    return brellnx::stampOf(streamHandle(stream));
  }

  std::unique_ptr<InputFile> reopenStandardStream(Stream stream) override {
    return reopenHandle(streamHandle(stream),
                        stream == Stream::kError ? "standard error" : "standard output");
  }

  // --- Mending an input file in place ---

  // A symbolic link (any reparse point) is followed to the file it leads to, which is mended
  // in its own directory; where the system does not say which that is, it is refused.
  std::optional<MendTarget> lookBeforeMending(const std::string& path) override {
    std::wstring wide = widePath(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (isMissing(error)) return std::nullopt;
      throwSystemError(Operation::kOpen, path, error);
    }
    MendTarget target;
    target.path = path;
    // Wine shows a Linux symbolic link as the file it leads to, with no reparse point, but its
    // final path is the target's: a final path that is not the name's own in its directory's
    // is a link's.
    const std::optional<std::string> final = finalPathOf(path);
    if (final && !isOwnPlace(path, *final)) {
      target.path = *final;
      wide = widePath(target.path);
      attributes = GetFileAttributesW(wide.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) throw RunError(fixLinkNotFollowed(path));
    } else if (!final && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      throw RunError(fixLinkNotFollowed(path));
    }
    target.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return target;
    const OwnedHandle file(CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.valid()) throwSystemError(Operation::kOpen, path, GetLastError());
    target.stamp = brellnx::stampOf(file.get());
    target.regular = target.stamp.identity.regular;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(file.get(), &info)) target.links = info.nNumberOfLinks;
    return target;
  }

  void removeLeftover(const std::string& path) override {
    if (!DeleteFileW(widePath(path).c_str()) && !isMissing(GetLastError())) {
      throwSystemError(Operation::kRemove, path, GetLastError());
    }
  }

  // ReplaceFileW gives the new file the original's attributes and security, so all is kept.
  NotKept writeReplacement(const std::string& temporary, std::string_view bytes,
                           const std::string&) override {
    const std::wstring wide = widePath(temporary);
    OwnedHandle file(CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) throwCreateError(temporary, GetLastError());
    FileIdentity written;
    try {
      if (!writeAll(file.get(), bytes))
        throwSystemError(Operation::kWrite, temporary, GetLastError());
      if (!FlushFileBuffers(file.get())) {
        throwSystemError(Operation::kWrite, temporary, GetLastError());
      }
      written = brellnx::stampOf(file.get()).identity;
      if (const DWORD error = file.closeNow())
        throwSystemError(Operation::kClose, temporary, error);
    } catch (...) {
      file.closeNow();
      DeleteFileW(wide.c_str());
      throw;
    }
    return {.owner = false, .attributes = false, .written = written};
  }

  // Errors 1176 and 1177 say that the original may stand under the backup's name: it is moved
  // back before the failure is told.
  void replaceKeepingBackup(const std::string& path, const std::string& temporary,
                            const std::string& backup) override {
    const std::wstring original = widePath(path), bak = widePath(backup);
    const std::string purpose = keepingTheOldFileAs(backup);
    const DWORD backupAttributes = GetFileAttributesW(bak.c_str());
    if (backupAttributes != INVALID_FILE_ATTRIBUTES &&
        (backupAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      throw systemError(Operation::kReplace, path, windowsReason(ERROR_DIRECTORY),
                        SystemFailure::kIsADirectory, purpose);
    }
    if (ReplaceFileW(original.c_str(), widePath(temporary).c_str(), bak.c_str(),
                     REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
      return;
    }
    const DWORD error = GetLastError();
    if ((error == ERROR_UNABLE_TO_MOVE_REPLACEMENT ||
         error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) &&
        GetFileAttributesW(original.c_str()) == INVALID_FILE_ATTRIBUTES) {
      MoveFileW(bak.c_str(), original.c_str());
    }
    throwIfInterruptingStop();
    throw systemError(Operation::kReplace, path, windowsReason(error), failureOf(error), purpose);
  }

  void renameInput(const std::string& from, const std::string& to) override {
    if (!MoveFileW(widePath(from).c_str(), widePath(to).c_str())) {
      const DWORD error = GetLastError();
      throwIfInterruptingStop();
      throw systemError(Operation::kRename, from, windowsReason(error), failureOf(error),
                        renamedTo(to));
    }
  }

  bool dropBackupName(const std::string& path, const std::string& backup) override {
    const std::optional<FileIdentity> file = identityAt(path, 0);
    const std::optional<FileIdentity> named = identityOfName(backup);
    if (!file || !named || !isOneFile(*file, *named)) return false;
    if (!DeleteFileW(widePath(backup).c_str())) {
      throwSystemError(Operation::kRemove, backup, GetLastError());
    }
    return true;
  }

  std::optional<FileIdentity> identityOfName(const std::string& path) override {
    return identityAt(path, FILE_FLAG_OPEN_REPARSE_POINT);
  }

 private:
  // True when `final`, the final path of the file at `path`, is that name in the final path of
  // the directory that holds it (a subst drive or a junction on the way is no link to the file).
  static bool isOwnPlace(const std::string& path, const std::string& final) {
    const std::size_t slash = path.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::optional<std::string> directory =
        finalPathOf(slash == std::string::npos ? "." : path.substr(0, slash + 1));
    if (!directory) return false;
    const std::wstring own = widePath(*directory + (directory->ends_with('\\') ? "" : "\\") + name);
    const std::wstring found = widePath(final);
    return !own.empty() &&
           CompareStringOrdinal(own.data(), static_cast<int>(own.size()), found.data(),
                                static_cast<int>(found.size()), TRUE) == CSTR_EQUAL;
  }

  // The identity of the disk file at `path`, opened with `flags`; nullopt where there is none.
  static std::optional<FileIdentity> identityAt(const std::string& path, DWORD flags) {
    const OwnedHandle file(CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags,
                                       nullptr));
    if (!file.valid()) return std::nullopt;
    const FileIdentity identity = brellnx::stampOf(file.get()).identity;
    if (!identity.regular) return std::nullopt;
    return identity;
  }

  // The path of the file that the link at `path` leads to in the end, as an ordinary path in
  // the code page that paths are given in (C:\x, or \\server\share\x for \\?\UNC\...);
  // nullopt where the system does not tell it or the code page cannot spell it.
  static std::optional<std::string> finalPathOf(const std::string& path) {
    const OwnedHandle file(CreateFileW(widePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                       nullptr));
    if (!file.valid()) return std::nullopt;
    std::wstring final(MAX_PATH, L'\0');
    for (;;) {
      const DWORD size =
          GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()), 0);
      if (size == 0) return std::nullopt;
      const bool fits = size < final.size();
      final.resize(size);
      if (fits) break;
    }
    final = withoutDevicePrefix(final);
    if (final.starts_with(L"\\\\?\\") || final.starts_with(L"\\\\.\\")) return std::nullopt;
    constexpr UINT kPathCodePage = 437;
    const int length = static_cast<int>(final.size());
    BOOL lost = FALSE;
    const int size = WideCharToMultiByte(kPathCodePage, WC_NO_BEST_FIT_CHARS, final.data(), length,
                                         nullptr, 0, nullptr, &lost);
    if (size <= 0 || lost) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(kPathCodePage, WC_NO_BEST_FIT_CHARS, final.data(), length,
                            narrow.data(), size, nullptr, &lost) != size ||
        lost) {
      return std::nullopt;
    }
    return narrow;
  }

  static HANDLE streamHandle(Stream stream) {
    return GetStdHandle(stream == Stream::kError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  }

  // The disk file that standard output writes, when it writes one. It is looked at once: the
  // file that a handle has open stays the same while it is open.
  const FileIdentity& standardOutput() {
    if (!standardOutput_) {
      standardOutput_ = brellnx::stampOf(GetStdHandle(STD_OUTPUT_HANDLE)).identity;
    }
    return *standardOutput_;
  }

  // True when the file looked at is the disk file that standard output writes.
  bool isStandardOutput(const std::optional<FileStamp>& named) {
    return named && isOneFile(standardOutput(), named->identity);
  }

  std::optional<FileIdentity> standardOutput_;
  MadeFiles madeByCheck_;
};

}  // namespace

std::optional<FailedCall> writeToStandardOutput(std::string_view bytes, StreamForm form) {
  const std::string text = form == StreamForm::kText ? withCrLf(bytes) : std::string(bytes);
  if (writeAll(GetStdHandle(STD_OUTPUT_HANDLE), text)) return std::nullopt;
  const DWORD error = GetLastError();
  throwIfInterruptingStop();
  return FailedCall{Operation::kWrite, "", failureOf(error), windowsReason(error)};
}

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<Win32FileSystem>(); }

const char kNullDevice[] = "NUL";

}  // namespace brellnx
