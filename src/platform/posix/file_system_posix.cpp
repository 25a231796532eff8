#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/messages.h"
#include "platform/file_system.h"
#include "platform/posix/leases_posix.h"
#include "platform/posix/posix_io.h"
#include "platform/posix/stops_posix.h"
#include "platform/posix/system_failure_posix.h"
#include "platform/standard_output_file.h"
#include "platform/stops.h"
#include "platform/system_failure.h"

namespace brellnx {
namespace {

// The one place where errno becomes an error: "cannot open 'x' for writing: reason".
[[noreturn]] void throwSystemError(Operation operation, const std::string& path, int error,
                                   std::string_view purpose = {}) {
  throw systemError(operation, path, strerror(error), failureOf(error), purpose);
}

// The device and inode that `info` tells of, without the full path.
FileIdentity numbersOf(const struct stat& info) {
  FileIdentity identity;
  identity.regular = S_ISREG(info.st_mode);
  identity.volume = static_cast<std::uint64_t>(info.st_dev);
  identity.number = {static_cast<std::uint64_t>(info.st_ino), 0};
  return identity;
}

// True when `info` tells of the regular file that `identity` has the numbers of: one device
// and inode, as the system itself compares files.
bool isOneRegularFile(const FileIdentity& identity, const struct stat& info) {
  return identity.regular && S_ISREG(info.st_mode) &&
         identity.volume == static_cast<std::uint64_t>(info.st_dev) &&
         identity.number[0] == static_cast<std::uint64_t>(info.st_ino);
}

// The identity of the file that `info` tells of, opened by `path`.
FileIdentity identityOf(const struct stat& info, const std::string& path) {
  FileIdentity identity = numbersOf(info);
  if (info.st_ino == 0) {
    if (char* const full = ::realpath(path.c_str(), nullptr)) {
      identity.fullPath = full;
      ::free(full);
    }
  }
  return identity;
}

FileStamp stampFrom(const struct stat& info, const std::string& path) {
  constexpr std::int64_t kNanoseconds = 1'000'000'000;
  return {identityOf(info, path), static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanoseconds + info.st_mtim.tv_nsec};
}

// The identity of what `fd` has open, or none known where it cannot be looked at.
FileIdentity identityOf(int fd, const std::string& path) {
  struct stat info;
  return ::fstat(fd, &info) == 0 ? identityOf(info, path) : FileIdentity{};
}

// The directory that would hold a new file at `path`.
std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where creating a missing file at `path` makes it: at `path`, or, where that is a symbolic
// link to a missing file, at the end of the link, as open with O_CREAT follows it.
std::string whereCreated(std::string path) {
  constexpr int kMostLinks = 40;  // Linux's own limit on the links one open follows
  for (int link = 0; link < kMostLinks; ++link) {
    char target[PATH_MAX];
    const ssize_t size = ::readlink(path.c_str(), target, sizeof target);
    if (size < 0 || static_cast<std::size_t>(size) == sizeof target) break;
    const std::string next(target, static_cast<std::size_t>(size));
    const std::string from = directoryOf(path);
    path = next.starts_with('/') || from == "." ? next : from + "/" + next;
  }
  return path;
}

// Where a file made at `path` is: the directory that would hold it, as a path, and the file's
// own name; nullopt where the name is no file's ("sub/", "sub/..").
struct Place {
  std::string directory;
  std::string name;
};

std::optional<Place> whereMade(const std::string& path) {
  const std::string created = whereCreated(path);
  const std::size_t slash = created.find_last_of('/');
  std::string name = slash == std::string::npos ? created : created.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return Place{directoryOf(created), std::move(name)};
}

// A directory told by its identity (its device and inode, whatever the names that lead there:
// links, "..", a bind mount), or nullopt where `path` is no directory.
std::optional<std::pair<dev_t, ino_t>> directoryAt(const std::string& path) {
  struct stat directory;
  if (::stat(path.c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode)) return std::nullopt;
  return std::pair{directory.st_dev, directory.st_ino};
}

// True when files made at both paths would be one: one name in one directory that is there.
// Each directory is looked at once, and only where the names are one.
bool madeInOnePlace(const std::string& first, const std::string& second) {
  const std::optional<Place> one = whereMade(first), other = whereMade(second);
  if (!one || !other || one->name != other->name) return false;
  const auto directory = directoryAt(one->directory);
  return directory &&
         (one->directory == other->directory || directory == directoryAt(other->directory));
}

// The files that a check found the run would make, each as its directory's identity and its
// name, so that a later screen's path that goes through one of them fails in the check as it
// fails in the run, where that file is there by then ("x", then "x/y").
using MadeFiles = std::vector<std::pair<std::pair<dev_t, ino_t>, std::string>>;

// Where a file made at `path` would be, as a MadeFiles entry; nullopt where it names no file.
std::optional<MadeFiles::value_type> madeEntry(const std::string& path) {
  const std::optional<Place> place = whereMade(path);
  if (!place) return std::nullopt;
  const auto directory = directoryAt(place->directory);
  if (!directory) return std::nullopt;
  return MadeFiles::value_type{*directory, place->name};
}

bool isMade(const MadeFiles& made, const std::string& path) {
  if (made.empty()) return false;
  const auto entry = madeEntry(path);
  return entry && std::find(made.begin(), made.end(), *entry) != made.end();
}

// stat(), as the run finds `path` by the time it opens the screen being checked: a file that
// it has made by then is a regular file, and a path past one fails as past a file. Returns 0,
// or the error.
int lookAsTheRun(const std::string& path, struct stat& info, const MadeFiles& made) {
  if (::stat(path.c_str(), &info) == 0) return 0;
  const int error = errno;
  if (error != ENOENT || made.empty()) return error;
  if (isMade(made, path)) {
    info = {};
    info.st_mode = S_IFREG;
    return 0;
  }
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (isMade(made, path.substr(0, slash))) return ENOTDIR;
  }
  return error;
}

// True when opening a path failed with `error` because there is no file there: it is missing,
// lies past a file ("file.txt/x"), or has a name too long for any file to have. A screen is
// then made there, or the failure to make it is what is reported.
bool isNoFile(int error) { return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG; }

// Creating `path` failed with `error`. For a missing directory on the way, or a file where a
// directory should be, the message names it.
[[noreturn]] void throwCreateError(const std::string& path, int error, const MadeFiles& made = {}) {
  std::string note;
  if (error == ENOENT || error == ENOTDIR) {
    note = inTheWay(whereCreated(path), "/", [&made](const std::string& directory) {
      struct stat info;
      const int looked = lookAsTheRun(directory, info, made);
      if (looked == 0) {
        return S_ISDIR(info.st_mode) ? OnTheWay::kDirectory : OnTheWay::kNoDirectory;
      }
      return looked == ENOENT || looked == ENOTDIR ? OnTheWay::kMissing : OnTheWay::kUnknown;
    });
  }
  throw systemError(Operation::kCreate, path, strerror(error), failureOf(error), "", note);
}

// Opening a FIFO waits for its other end, and a stalled network mount for the server.
int openWaiting(const std::string& path, int flags, mode_t mode = 0) {
  return waitingCall([&] { return ::open(path.c_str(), flags, mode); });
}

// `path` without the separators that end it ("sub/" is "sub"); "/" stays.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// What open with O_CREAT would fail with at `path`, where opening it without O_CREAT found no
// file there (`openError`), asked without making anything; 0 where it would make the file. The
// directory that would hold it must be there; "x/" can be no new file, which Linux refuses as
// a directory, whatever "x" is; a name too long, or past a file, fails as it did; and the
// directory must take a new name.
int creationError(const std::string& path, int openError, const MadeFiles& made) {
  const std::string created = whereCreated(path);
  const std::string directory = directoryOf(withoutTrailingSlashes(created));
  struct stat info;
  if (const int looked = lookAsTheRun(directory, info, made)) return looked;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (created.ends_with('/')) return EISDIR;
  if (openError != ENOENT) return openError;
  if (::access(directory.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

constexpr int kWriteFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;

// How a screen file is opened: by the run, or by a check, which takes the same steps in a way
// that changes nothing.
enum class Opening { kRun, kCheck };

// What a check of a screen's path found, besides the failure that it throws.
struct CheckFound {
  std::string note;         // what only the run can find, for the sysop
  FileIdentity opened;      // the file there, or none (a missing file, a device)
  bool wouldMake = false;   // there is no file there, and the run makes one
  const MadeFiles* made{};  // the files that the run has made by then
};

// A screen file that a check must not open, and what it notes of it: a FIFO, whose waiting
// reader an open would meet and a close would hand an end of file; a file under a lease, whose
// break any open for writing starts. Whether the run may open it is asked without opening it.
// nullopt for any other file, which the check opens as the run does.
std::optional<std::string> noteWithoutOpening(const std::string& path, FileIdentity& opened) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  std::string note;
  if (S_ISFIFO(info.st_mode)) {
    note = fifoScreen(path);
  } else if (S_ISREG(info.st_mode) && leaseIsHeldOn(info)) {
    note = leaseOnScreen(path, leaseBreakSeconds());
    opened = identityOf(info, path);
  } else {
    return std::nullopt;
  }
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    throwSystemError(Operation::kOpen, path, errno, kForWriting);
  }
  return note;
}

// The one way a screen's path is opened. The file as it is, opened for writing only and never
// cut here; where there is none, the file made there, as a shell's > makes it (through a
// symbolic link to a missing file, that file). A check never opens a FIFO or a leased file
// (noteWithoutOpening), closes what it opened, and asks whether a missing file could be made
// instead of making it. Returns the descriptor (the run's) or -1 (a check's), and throws what the
// run would. `found` takes what a check found.
int openScreenFile(const std::string& path, Opening opening, CheckFound& found) {
  const bool checking = opening == Opening::kCheck;
  if (checking) {
    if (std::optional<std::string> note = noteWithoutOpening(path, found.opened)) {
      found.note = std::move(*note);
      return -1;
    }
  }
  const int fd =
      checking ? ::open(path.c_str(), kWriteFlags | O_NONBLOCK) : openWaiting(path, kWriteFlags);
  if (fd >= 0) {
    if (!checking) return fd;
    found.opened = identityOf(fd, path);
    ::close(fd);
    return -1;
  }
  const int error = errno;
  struct stat info;
  // Made a FIFO, or leased, since the look above: the open did not wait, and says so.
  if (checking && (error == ENXIO || error == EWOULDBLOCK) && ::stat(path.c_str(), &info) == 0) {
    if (S_ISFIFO(info.st_mode)) found.note = fifoScreen(path);
    if (S_ISREG(info.st_mode)) found.note = leaseOnScreen(path, leaseBreakSeconds());
    if (!found.note.empty()) return -1;
  }
  if (!isNoFile(error)) throwSystemError(Operation::kOpen, path, error, kForWriting);
  if (checking) {
    static const MadeFiles none;
    const MadeFiles& made = found.made ? *found.made : none;
    if (const int refused = creationError(path, error, made)) {
      throwCreateError(path, refused, made);
    }
    found.wouldMake = true;
    return -1;
  }
  const int created = openWaiting(path, kWriteFlags | O_CREAT, 0666);
  if (created < 0) throwCreateError(path, errno);
  return created;
}

// Owns a descriptor and closes it when dropped.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  int get() const { return fd_; }

  // Closes now and returns the error close reported, or 0.
  int closeNow() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

class PosixInputFile : public InputFile {
 public:
  PosixInputFile(int fd, std::string path, const FileStamp& stamp)
      : fd_(fd), path_(std::move(path)), stamp_(stamp) {}

  const FileStamp& stamp() const override { return stamp_; }

  std::size_t read(std::span<char> into) override {
    throwIfOverProcessorTime();
    const ssize_t got = waitingCall([&] { return ::read(fd_.get(), into.data(), into.size()); });
    // A directory opens for reading, and its first read fails: that is the open's failure.
    if (got < 0) {
      const int error = errno;
      throwSystemError(error == EISDIR ? Operation::kOpen : Operation::kRead, path_, error);
    }
    return static_cast<std::size_t>(got);
  }

 private:
  Descriptor fd_;
  std::string path_;
  FileStamp stamp_;
};

// The file that `fd` has open, opened again for reading only through Linux's /proc/self/fd,
// which leads to the open file itself whatever name it has now; nullptr where that cannot be
// (no /proc, a mode that refuses reading). Named `path` in what a read's failure says.
std::unique_ptr<InputFile> reopenDescriptor(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int again = ::open(self.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (again < 0) return nullptr;
  struct stat info;
  if (::fstat(again, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(again);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(again, path, stampFrom(info, path));
}

// True when a write that failed with `error` may have left part of a screen in the file: no
// room, a quota, or an I/O error.
bool leavesPartOfAScreen(int error) {
  // EFBIG: past the process's file-size limit (ulimit -f, LimitFSIZE=), with SIGXFSZ ignored.
  return error == ENOSPC || error == EDQUOT || error == EIO || error == EFBIG;
}

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path, FileStamp opened)
      : fd_(fd), path_(std::move(path)), opened_(std::move(opened)), identity_(opened_.identity) {}

  FileIdentity identity() const override { return identity_; }

  bool canBeCut() const override { return identity_.regular; }

  // The file was opened at its start, and only this writes it: its position is what it took.
  void cutHere() override {
    if (::ftruncate(fd_.get(), written_) != 0) throwSystemError(Operation::kCut, path_, errno);
  }

  void write(std::string_view bytes) override {
    throwIfOverProcessorTime();
    if (!writeAll(fd_.get(), bytes)) {
      const int error = errno;
      struct stat info;
      // A device (/dev/full) holds nothing that its size could tell.
      if (!leavesPartOfAScreen(error) || !identity_.regular || ::fstat(fd_.get(), &info) != 0) {
        throwSystemError(Operation::kWrite, path_, error);
      }
      throw systemError(Operation::kWrite, path_, strerror(error), failureOf(error), "",
                        heldNote(static_cast<unsigned long long>(info.st_size)));
    }
    written_ += static_cast<off_t>(bytes.size());
  }

  // A close that a stop's tick interrupts (a network file system's last flush) gives up for
  // the stop; the descriptor is gone either way.
  void close() override {
    const int error = fd_.closeNow();
    if (error == EINTR) throwIfInterruptingStop();
    if (error != 0) throwSystemError(Operation::kClose, path_, error);
  }

  FileStamp openedStamp() const override { return opened_; }

  std::unique_ptr<InputFile> reopenForReading() override {
    return reopenDescriptor(fd_.get(), path_);
  }

  // An open file description's lock (not a process's): it goes with this descriptor's close,
  // and no other descriptor the process opens on the file, such as the guard's reopening,
  // lets it go.
  LockTry tryLockForWriting() override {
    if (!identity_.regular) return {LockTry::Result::kTaken, {}};
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(kScreenLockOffset);
    range.l_len = 1;
    for (;;) {
      if (::fcntl(fd_.get(), F_OFD_SETLK, &range) == 0) return {LockTry::Result::kTaken, {}};
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EACCES) return {LockTry::Result::kHeld, {}};
      // ENOLCK (a network file system without its lock service), EINVAL (no such locks here).
      return {LockTry::Result::kCannotLock, strerror(errno)};
    }
  }

 private:
  Descriptor fd_;
  std::string path_;
  FileStamp opened_;
  FileIdentity identity_;
  off_t written_ = 0;
};

// What the just opened `fd` is; where it cannot be looked at, it is closed and the failure is
// `operation`'s.
struct stat lookAtOpened(int fd, const std::string& path, Operation operation) {
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    throwSystemError(operation, path, error);
  }
  return info;
}

// What a name leads to now, from one look at it: the file there, or whether there is none.
struct NameLook {
  bool exists = false;
  bool missing = false;  // no file there, nor a link to one
  struct stat info {};
};

NameLook lookAt(const std::string& path) {
  NameLook look;
  look.exists = ::stat(path.c_str(), &look.info) == 0;
  look.missing = !look.exists && errno == ENOENT;
  return look;
}

// --- Mending an input file ---

// Copies the extended attributes of `from` (ACLs among them) onto the open `fd`; false when
// one could not be copied.
bool copyAttributes(const std::string& from, int fd) {
  const ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size <= 0) return size == 0 || errno == ENOTSUP;
  std::vector<char> names(static_cast<std::size_t>(size));
  const ssize_t listed = ::listxattr(from.c_str(), names.data(), names.size());
  if (listed < 0) return false;
  bool all = true;
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
    const char* const name = names.data() + at;
    at += ::strlen(name) + 1;
    const ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
    std::vector<char> value(length > 0 ? static_cast<std::size_t>(length) : 0);
    if (length < 0 || ::getxattr(from.c_str(), name, value.data(), value.size()) != length ||
        ::fsetxattr(fd, name, value.data(), value.size(), 0) != 0) {
      all = false;
    }
  }
  return all;
}

// Errors of link(2) that say only that this file system makes no second name (FAT, some
// network shares), not that the directory refuses one.
bool linksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == EXDEV || error == EMLINK ||
         error == ENOSYS;
}

// Errors of renameat2(2) that say only that this kernel or file system has no such rename.
bool exchangeUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Swaps the files that the two names hold, in one step; false with errno set where it cannot.
bool exchange(const std::string& first, const std::string& second) {
  return ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

// Flushes the names of the directory that holds `path` to the disk, where it can.
void flushDirectoryOf(const std::string& path) {
  const int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    const int fd = openWaiting(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throwSystemError(Operation::kOpen, path, errno);
    const struct stat info = lookAtOpened(fd, path, Operation::kOpen);
    return std::make_unique<PosixInputFile>(fd, path, stampFrom(info, path));
  }

  // The name is looked at before it is opened: standard output's own file is never opened a
  // second time (that would write from its start, and a socket cannot be opened by name).
  std::unique_ptr<OutputFile> openForWriting(const std::string& path) override {
    if (isStandardOutput(lookAt(path))) {
      return std::make_unique<StandardOutputFile>(path, identityOf(*standardOutput(), path));
    }
    CheckFound unused;
    const int fd = openScreenFile(path, Opening::kRun, unused);
    const struct stat info = lookAtOpened(fd, path, Operation::kCreate);
    return std::make_unique<PosixOutputFile>(fd, path, stampFrom(info, path));
  }

  // A file that the run would make is remembered, so that a later screen past it is checked
  // as the run finds it.
  std::string checkWritable(const std::string& path, FileIdentity& opened) override {
    // Standard output's own file is never opened by the run, so neither is it here: a pipe
    // would look like a FIFO.
    if (isStandardOutput(lookAt(path))) {
      opened = identityOf(*standardOutput(), path);
      return "";
    }
    CheckFound found;
    found.made = &madeByCheck_;
    openScreenFile(path, Opening::kCheck, found);
    opened = found.opened;
    if (found.wouldMake) {
      if (auto entry = madeEntry(path)) madeByCheck_.push_back(std::move(*entry));
    }
    return found.note;
  }

  FileIdentity standardStreamIdentity(Stream stream) override {
    if (stream == Stream::kError) return identityOf(STDERR_FILENO, "/dev/stderr");
    const struct stat* const output = standardOutput();
    return output ? identityOf(*output, "/dev/stdout") : FileIdentity{};
  }

  std::optional<FileStamp> stampOf(const std::string& path) override {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return stampFrom(info, path);
  }

  // A device, a FIFO or a directory is never one file with anything: /dev/null twice keeps
  // nothing of either screen, and a terminal or a pipe shows both. Two missing files are one
  // where they would be made in one place; a path that cannot be looked at (past a file, too
  // long) names no file to be made. Screens written to standard output's own file are
  // appended there in order. Each path is looked at once.
  bool sameFile(const std::string& first, const std::string& second) override {
    const NameLook one = lookAt(first);
    if (isStandardOutput(one)) return false;
    const NameLook other = lookAt(second);
    if (isStandardOutput(other)) return false;
    if (one.exists && other.exists) return isOneRegularFile(numbersOf(one.info), other.info);
    return one.missing && other.missing && madeInOnePlace(first, second);
  }

  // Where `written` is standard output's own file, a `second` that is one with it is that file
  // too, and is told as such.
  bool sameFile(const FileIdentity& written, const std::string& second) override {
    if (!written.regular) return false;
    const NameLook other = lookAt(second);
    return other.exists && !isStandardOutput(other) && isOneRegularFile(written, other.info);
  }

  // Standard output's own file is looked at once, as for its identity.
  FileStamp standardStreamStamp(Stream stream) override {
    if (stream == Stream::kOutput) {
      const struct stat* const output = standardOutput();
      return output ? stampFrom(*output, streamName(stream)) : FileStamp{};
    }
    struct stat info;
    if (::fstat(streamDescriptor(stream), &info) != 0) return {};
    return stampFrom(info, streamName(stream));
  }

  std::unique_ptr<InputFile> reopenStandardStream(Stream stream) override {
    return reopenDescriptor(streamDescriptor(stream), streamName(stream));
  }

  // --- Mending an input file in place ---

  // A symbolic link is followed to the file it leads to, which is mended in its own directory.
  std::optional<MendTarget> lookBeforeMending(const std::string& path) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return std::nullopt;
      throwSystemError(Operation::kOpen, path, errno);
    }
    MendTarget target;
    target.path = S_ISLNK(info.st_mode) ? whereCreated(path) : path;
    if (::stat(target.path.c_str(), &info) != 0) throwSystemError(Operation::kOpen, path, errno);
    target.stamp = stampFrom(info, target.path);
    target.regular = S_ISREG(info.st_mode);
    target.links = static_cast<unsigned long long>(info.st_nlink);
    target.readOnly = (info.st_mode & S_IWUSR) == 0;
    return target;
  }

  void removeLeftover(const std::string& path) override {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
      throwSystemError(Operation::kRemove, path, errno);
    }
  }

  // Created as git creates index.lock: O_EXCL, so that nothing already there is written
  // through, a symbolic link included.
  NotKept writeReplacement(const std::string& temporary, std::string_view bytes,
                           const std::string& original) override {
    struct stat info;
    if (::stat(original.c_str(), &info) != 0) throwSystemError(Operation::kOpen, original, errno);
    const mode_t mode = info.st_mode & 07777;
    const int fd =
        openWaiting(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) throwSystemError(Operation::kCreate, temporary, errno);
    Descriptor file(fd);
    try {
      NotKept notKept;
      // The umask may have taken bits away from the mode it was created with.
      if (::fchmod(fd, mode) != 0) throwSystemError(Operation::kWrite, temporary, errno);
      struct stat made;
      if (::fstat(fd, &made) == 0 && (made.st_uid != info.st_uid || made.st_gid != info.st_gid)) {
        notKept.owner = ::fchown(fd, info.st_uid, info.st_gid) != 0;
      }
      notKept.attributes = !copyAttributes(original, fd);
      notKept.written = identityOf(fd, temporary);
      if (!writeAll(fd, bytes)) throwSystemError(Operation::kWrite, temporary, errno);
      if (::fsync(fd) != 0) throwSystemError(Operation::kWrite, temporary, errno);
      if (const int error = file.closeNow()) throwSystemError(Operation::kClose, temporary, error);
      return notKept;
    } catch (...) {
      ::unlink(temporary.c_str());
      throw;
    }
  }

  // The original gets the backup's name as a second name (link), and the new file then takes
  // the original's name by rename(2), so that the name never stands empty. Where no second
  // name can be made (a file system without them, or fs.protected_hardlinks for another
  // user's file), the two names are exchanged in one step and the old file then takes the
  // backup's name. Only where neither can be done, on a file system without second names, is
  // the original renamed to the backup first, and moved back if the new file cannot follow.
  void replaceKeepingBackup(const std::string& path, const std::string& temporary,
                            const std::string& backup) override {
    const std::string purpose = keepingTheOldFileAs(backup);
    const auto fail = [&](int error) {
      throw systemError(Operation::kReplace, path, strerror(error), failureOf(error), purpose);
    };
    struct stat info;
    if (::lstat(backup.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) fail(EISDIR);
    if (::unlink(backup.c_str()) != 0 && errno != ENOENT) fail(errno);
    if (::link(path.c_str(), backup.c_str()) == 0) {
      if (::rename(temporary.c_str(), path.c_str()) != 0) fail(errno);
    } else if (const int error = errno; error == EPERM || linksUnsupported(error)) {
      if (exchange(temporary, path)) {
        // The old file is at the temporary name now.
        if (::rename(temporary.c_str(), backup.c_str()) != 0) {
          const int moved = errno;
          exchange(temporary, path);
          fail(moved);
        }
      } else if (const int exchangeError = errno; !exchangeUnsupported(exchangeError)) {
        fail(exchangeError);
      } else if (error == EPERM) {
        fail(error);
      } else {
        if (::rename(path.c_str(), backup.c_str()) != 0) fail(errno);
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
          const int moved = errno;
          ::rename(backup.c_str(), path.c_str());
          fail(moved);
        }
      }
    } else {
      fail(error);
    }
    flushDirectoryOf(path);
  }

  // Never replaces a file that took the name meanwhile (an editor's save): a rename that
  // refuses to, or a second name and the old one removed, and only where the file system has
  // neither, a look just before the rename.
  void renameInput(const std::string& from, const std::string& to) override {
    const auto fail = [&](int error) {
      throw systemError(Operation::kRename, from, strerror(error),
                        error == EEXIST ? std::nullopt : failureOf(error), renamedTo(to));
    };
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    if (!exchangeUnsupported(errno)) fail(errno);
    if (::link(from.c_str(), to.c_str()) == 0) {
      if (::unlink(from.c_str()) != 0) fail(errno);
      return;
    }
    if (errno == EEXIST || !linksUnsupported(errno)) fail(errno);
    struct stat info;
    if (::lstat(to.c_str(), &info) == 0) fail(EEXIST);
    if (::rename(from.c_str(), to.c_str()) != 0) fail(errno);
  }

  bool dropBackupName(const std::string& path, const std::string& backup) override {
    struct stat file, named;
    if (::stat(path.c_str(), &file) != 0 || ::lstat(backup.c_str(), &named) != 0 ||
        !S_ISREG(named.st_mode) || file.st_dev != named.st_dev || file.st_ino != named.st_ino) {
      return false;
    }
    if (::unlink(backup.c_str()) != 0) throwSystemError(Operation::kRemove, backup, errno);
    return true;
  }

  std::optional<FileIdentity> identityOfName(const std::string& path) override {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return identityOf(info, path);
  }

 private:
  static int streamDescriptor(Stream stream) {
    return stream == Stream::kError ? STDERR_FILENO : STDOUT_FILENO;
  }
  static const char* streamName(Stream stream) {
    return stream == Stream::kError ? "/dev/stderr" : "/dev/stdout";
  }

  // What standard output has open, or nullptr where it is closed. It is looked at once: the
  // file that a descriptor has open stays the same while it is open.
  const struct stat* standardOutput() {
    if (!standardOutputKnown_) {
      standardOutputOpen_ = ::fstat(STDOUT_FILENO, &standardOutput_) == 0;
      standardOutputKnown_ = true;
    }
    return standardOutputOpen_ ? &standardOutput_ : nullptr;
  }

  // True when the name looked at leads to the file that standard output writes.
  bool isStandardOutput(const NameLook& named) {
    const struct stat* const output = standardOutput();
    return output && named.exists && output->st_dev == named.info.st_dev &&
           output->st_ino == named.info.st_ino;
  }

  MadeFiles madeByCheck_;
  bool standardOutputKnown_ = false;
  bool standardOutputOpen_ = false;
  struct stat standardOutput_ {};
};

}  // namespace

// Text is its bytes here.
std::optional<FailedCall> writeToStandardOutput(std::string_view bytes, StreamForm) {
  if (writeAll(STDOUT_FILENO, bytes)) return std::nullopt;
  const int error = errno;
  return FailedCall{Operation::kWrite, "", failureOf(error), strerror(error)};
}

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<PosixFileSystem>(); }

const char kNullDevice[] = "/dev/null";

}  // namespace brellnx
