#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_system.h"
#include "platform/posix/posix_io.h"
#include "platform/system_error.h"

namespace brellnx {
namespace {

// The one place where errno becomes an error: "cannot open 'x' for writing: reason".
[[noreturn]] void throwSystemError(const std::string& operation, const std::string& path, int error,
                                   const char* purpose = "") {
  throw systemError(operation, path, strerror(error), purpose);
}

constexpr char kForWriting[] = " for writing";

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

// Where a file made at `path` is: the directory that would hold it as the system resolves it
// (links and ".." followed), with the file's own name; empty where that directory is missing
// or the name is no file's ("sub/", "sub/..").
std::string whereMade(const std::string& path) {
  const std::string created = whereCreated(path);
  const std::size_t slash = created.find_last_of('/');
  const std::string name = slash == std::string::npos ? created : created.substr(slash + 1);
  char real[PATH_MAX];
  if (name.empty() || name == "." || name == ".." ||
      ::realpath(directoryOf(created).c_str(), real) == nullptr) {
    return {};
  }
  const std::string directory = real;
  return directory + (directory == "/" ? "" : "/") + name;
}

// True when opening a path failed with `error` because there is no file there: it is missing,
// lies past a file ("file.txt/x"), or has a name too long for any file to have. A screen is
// then made there, or the failure to make it is what is reported.
bool isNoFile(int error) { return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG; }

// Creating `path` failed with `error`. For a missing directory on the way, or a file where a
// directory should be, the message names it.
[[noreturn]] void throwCreateError(const std::string& path, int error) {
  std::string note;
  if (error == ENOENT || error == ENOTDIR) {
    note = inTheWay(whereCreated(path), "/", [](const std::string& directory) {
      struct stat info;
      if (::stat(directory.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? OnTheWay::kDirectory : OnTheWay::kNoDirectory;
      }
      return errno == ENOENT || errno == ENOTDIR ? OnTheWay::kMissing : OnTheWay::kUnknown;
    });
  }
  throw systemError("create", path, strerror(error), "", note);
}

// Opening a FIFO waits for its other end, and a stalled network mount for the server.
int openWaiting(const std::string& path, int flags, mode_t mode = 0) {
  return waitingCall([&] { return ::open(path.c_str(), flags, mode); });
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
  PosixInputFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  std::size_t read(std::span<char> into) override {
    const ssize_t got = waitingCall([&] { return ::read(fd_.get(), into.data(), into.size()); });
    // A directory opens for reading, and its first read fails: that is the open's failure.
    if (got < 0) {
      const int error = errno;
      throwSystemError(error == EISDIR ? "open" : "read", path_, error);
    }
    return static_cast<std::size_t>(got);
  }

 private:
  Descriptor fd_;
  std::string path_;
};

class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, std::string path, bool regular)
      : fd_(fd), path_(std::move(path)), regular_(regular) {}

  bool canBeCut() const override { return regular_; }

  // The file was opened at its start, and only this writes it: its position is what it took.
  void cutHere() override {
    if (::ftruncate(fd_.get(), written_) != 0) throwSystemError("cut", path_, errno);
  }

  void write(std::string_view bytes) override {
    if (!writeAll(fd_.get(), bytes)) throwSystemError("write", path_, errno);
    written_ += static_cast<off_t>(bytes.size());
  }

  // A close that a stop's tick interrupts (a network file system's last flush) gives up for
  // the stop; the descriptor is gone either way.
  void close() override {
    const int error = fd_.closeNow();
    if (error == EINTR) {
      if (const Stop stop = unacknowledgedStop(); stop != Stop::kNone) throw StopRequested{stop};
    }
    if (error != 0) throwSystemError("close", path_, error);
  }

 private:
  Descriptor fd_;
  std::string path_;
  bool regular_;
  off_t written_ = 0;
};

// A screen whose path names the file that standard output already writes: it goes through
// standard output's own open file, after what the console put there and in order with it.
// A second opening would start at the file's beginning, and the cut would throw away what
// was there.
class StandardOutputFile : public OutputFile {
 public:
  explicit StandardOutputFile(std::string path) : path_(std::move(path)) {}

  bool canBeCut() const override { return false; }
  void cutHere() override {}
  void write(std::string_view bytes) override {
    if (!writeAll(STDOUT_FILENO, bytes)) throwSystemError("write", path_, errno);
  }
  void close() override {}  // standard output stays open for the console's texts

 private:
  std::string path_;
};

class PosixFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openForReading(const std::string& path) override {
    const int fd = openWaiting(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throwSystemError("open", path, errno);
    return std::make_unique<PosixInputFile>(fd, path);
  }

  std::unique_ptr<OutputFile> openForWriting(const std::string& path) override {
    if (isStandardOutput(path)) return std::make_unique<StandardOutputFile>(path);
    constexpr int kFlags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
    int fd = openWaiting(path, kFlags);
    if (fd < 0 && !isNoFile(errno)) throwSystemError("open", path, errno, kForWriting);
    // Made as a shell's > makes it: through a symbolic link to a missing file, that file.
    if (fd < 0) fd = openWaiting(path, kFlags | O_CREAT, 0666);
    if (fd < 0) throwCreateError(path, errno);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      const int error = errno;
      ::close(fd);
      throwSystemError("create", path, error);
    }
    return std::make_unique<PosixOutputFile>(fd, path, S_ISREG(info.st_mode));
  }

  void checkWritable(const std::string& path) override {
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
      if (S_ISDIR(info.st_mode)) throwSystemError("open", path, EISDIR, kForWriting);
      if (::access(path.c_str(), W_OK) != 0) throwSystemError("open", path, errno, kForWriting);
      return;
    }
    // What stops the look stops the run's first open (access refused to a directory on the
    // way), or the creation that follows it.
    if (const int error = errno; error != ENOENT) {
      if (isNoFile(error)) throwCreateError(path, error);
      throwSystemError("open", path, error, kForWriting);
    }
    if (::access(directoryOf(whereCreated(path)).c_str(), W_OK | X_OK) != 0) {
      throwCreateError(path, errno);
    }
  }

  // A device, a FIFO or a directory is never one file with anything: /dev/null twice keeps
  // nothing of either screen, and a terminal or a pipe shows both. Two missing files are one
  // where they would be made in one place; a path that cannot be looked at (past a file, too
  // long) names no file to be made.
  bool sameFile(const std::string& first, const std::string& second) override {
    struct stat a, b;
    const bool firstExists = ::stat(first.c_str(), &a) == 0;
    const bool firstMissing = !firstExists && errno == ENOENT;
    const bool secondExists = ::stat(second.c_str(), &b) == 0;
    const bool secondMissing = !secondExists && errno == ENOENT;
    if (firstExists && secondExists) {
      return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev &&
             a.st_ino == b.st_ino;
    }
    if (!firstMissing || !secondMissing) return false;
    const std::string place = whereMade(first);
    return !place.empty() && place == whereMade(second);
  }

 private:
  // True when `path` names the file that standard output writes. Standard output is looked at
  // once.
  bool isStandardOutput(const std::string& path) {
    if (!standardOutputKnown_) {
      standardOutputOpen_ = ::fstat(STDOUT_FILENO, &standardOutput_) == 0;
      standardOutputKnown_ = true;
    }
    struct stat named;
    return standardOutputOpen_ && ::stat(path.c_str(), &named) == 0 &&
           standardOutput_.st_dev == named.st_dev && standardOutput_.st_ino == named.st_ino;
  }

  bool standardOutputKnown_ = false;
  bool standardOutputOpen_ = false;
  struct stat standardOutput_ {};
};

}  // namespace

std::unique_ptr<FileSystem> makeFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace brellnx
