// The end-to-end tests' target when brellnx is a POSIX program: run here, or under the
// emulator of a cross build (qemu-user), with the C library's own words for its failures.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

// Whether the ELF program at `path` names no interpreter (PT_INTERP), so that no dynamic
// loader ever runs it. Reads the header of a 32- or 64-bit little-endian program.
bool isStatic(const char* path) {
  std::ifstream elf(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(elf)), std::istreambuf_iterator<char>());
  const auto number = [&](std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
  };
  if (bytes.size() < 64 || bytes.compare(0, 4,
                                         "\x7f"
                                         "ELF") != 0)
    return false;
  const bool wide = bytes[4] == 2;
  const std::uint64_t table = wide ? number(32, 8) : number(28, 4);
  const std::uint64_t entrySize = number(wide ? 54 : 42, 2);
  const std::uint64_t entries = number(wide ? 56 : 44, 2);
  for (std::uint64_t i = 0; i < entries && table + (i + 1) * entrySize <= bytes.size(); ++i) {
    constexpr std::uint64_t kInterpreter = 3;
    if (number(table + i * entrySize, 4) == kInterpreter) return false;
  }
  return true;
}

// The program that the tests start: the build's brellnx, or the one that BRELLNX_TEST_PROGRAM
// names (packaging/static_tarball.sh runs them on the program in its tarball).
const char* program() {
  const char* named = std::getenv("BRELLNX_TEST_PROGRAM");
  return named != nullptr && *named != '\0' ? named : BRELLNX_BINARY;
}

// The C library's words for the error that `failing` ends with; it must fail (return -1).
std::string wordsOfFailing(const std::function<int()>& failing) {
  errno = 0;
  const int result = failing();
  const int error = errno;
  if (result != -1) throw std::runtime_error("a call meant to fail succeeded");
  return std::strerror(error);
}

// An flock on the directory, as a run holds it, through `dir` + "/.": any spelling of the
// directory leads to its one inode. Linux tells that this process holds it, in the lines that
// /proc/self/fdinfo gives for the descriptor.
class PosixRunLock : public HeldRunLock {
 public:
  explicit PosixRunLock(const std::string& dir)
      : fd_(open((dir + "/.").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      const std::string why = std::strerror(errno);
      if (fd_ >= 0) close(fd_);
      throw std::runtime_error("cannot lock " + dir + ": " + why);
    }
  }
  ~PosixRunLock() override { close(fd_); }
  PosixRunLock(const PosixRunLock&) = delete;
  PosixRunLock& operator=(const PosixRunLock&) = delete;

  std::string holderShown() const override {
    std::ifstream fdinfo("/proc/self/fdinfo/" + std::to_string(fd_));
    const std::string lines((std::istreambuf_iterator<char>(fdinfo)),
                            std::istreambuf_iterator<char>());
    return lines.find("FLOCK") != std::string::npos ? " (process " + std::to_string(getpid()) + ")"
                                                    : "";
  }

 private:
  int fd_;
};

class PosixTarget : public Target {
 public:
  std::vector<std::string> command() const override {
    std::vector<std::string> words = {BRELLNX_EMULATOR};
    words.push_back(program());
    return words;
  }

  std::vector<std::string> commandInterpreter() const override { return {}; }

  std::string paneCommand(const std::string& arguments) const override {
    return "sh -c 'echo $$ > pid; exec \"$@\"' sh " + programCommandLine() + arguments;
  }

  std::string paneStatus(Ending ending) const override {
    switch (ending) {
      case Ending::kComplete:
        return "0\n";
      case Ending::kFailed:
        return "1\n";
      case Ending::kBreak:
        return "130\n";  // as a shell shows a death by SIGINT
    }
    return "";
  }

  bool endedByBreak(const ProgramResult& result) const override { return result.signal == SIGINT; }

  // The C library's words for the error of a call that fails so here, so that no table of
  // error numbers stands beside the program's own.
  std::string reason(SystemFailure failure) const override {
    ScopedTempDir dir;
    writeFile(dir / "file", "");
    const auto at = [&dir](const std::string& name) { return (dir / name).string(); };
    const auto opening = [](const std::string& path, int flags) {
      return [path, flags] {
        const int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
        if (fd >= 0) close(fd);
        return fd < 0 ? -1 : 0;
      };
    };
    switch (failure) {
      case SystemFailure::kNoSuchFile:
        return wordsOfFailing(opening(at("missing"), O_RDONLY));
      case SystemFailure::kNoSuchDirectory:
        return wordsOfFailing(opening(at("missing/file"), O_WRONLY | O_CREAT));
      case SystemFailure::kNotADirectory:
        return wordsOfFailing(opening(at("file/inside"), O_WRONLY | O_CREAT));
      case SystemFailure::kNameTooLong:
        return wordsOfFailing(opening(at(std::string(256, 'n')), O_WRONLY | O_CREAT));
      case SystemFailure::kIsADirectory:
        return wordsOfFailing(opening(dir.path().string(), O_WRONLY));
      case SystemFailure::kAccessDenied:
        // A file that nobody may run is refused to root too.
        return wordsOfFailing([&] { return access(at("file").c_str(), X_OK); });
      case SystemFailure::kDiskFull:
        return wordsOfFailing([] {
          const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
          if (fd < 0) throw std::runtime_error("no /dev/full to ask for the words of a full disk");
          const bool failed = write(fd, "x", 1) < 0;
          const int error = errno;
          close(fd);
          errno = error;
          return failed ? -1 : 0;
        });
    }
    return "";
  }

  std::string reason(OtherFailure failure) const override {
    switch (failure) {
      case OtherFailure::kSharingViolation:
        return "";  // POSIX has no share modes
      case OtherFailure::kBrokenPipe:
        return std::strerror(EPIPE);
      case OtherFailure::kFileTooLarge:
        return std::strerror(EFBIG);
      case OtherFailure::kInputOutputError:
        return std::strerror(EIO);
    }
    return "";
  }

  std::string lineEnd() const override { return "\n"; }

  // Commands for a shell, with GNU sed and iconv, then the advice of --fix; Windows-1252 has
  // that advice alone.
  std::string remedy(Remedy remedy, const std::string& file) const override {
    const std::string fix = "brellnx --fix mends it (the old file is kept as " + file + ".bak)";
    if (remedy == Remedy::kFromWindows1252) return fix;
    return command(remedy, file) + "; " + fix;
  }

  std::string command(Remedy remedy, const std::string& file) const {
    const std::string sed = "sed -i -z 's/\\r*\\n\\|\\r/\\r\\n/g' ";
    const std::string conversion = " -t CP437//TRANSLIT " + file + " > " + file + ".437 && mv " +
                                   file + ".437 " + file + " || rm -f " + file + ".437";
    const auto fromUtf16 = [&](const std::string& from) {
      return "with this command: iconv -f " + from + " -t CP437//TRANSLIT " + file + " > " + file +
             ".437 && " + sed + file + ".437 && mv " + file + ".437 " + file + " || rm -f " + file +
             ".437";
    };
    switch (remedy) {
      case Remedy::kCrLfLineEnds:
        return "with this command: " + sed + file;
      case Remedy::kFromUtf8:
        return "with this command: iconv -f UTF-8" + conversion;
      case Remedy::kFromUtf8AndMark:
        return "with this command: sed -i '1s/^\\xEF\\xBB\\xBF//' " + file + " && iconv -f UTF-8" +
               conversion;
      case Remedy::kFromWindows1252:
        return "with this command: iconv -f CP1252" + conversion;
      case Remedy::kFromUtf8ByLine:
        return "with this command: while e='\\n'; IFS= read -r l || { e=; [ -n \"$l\" ]; }; do "
               "c=$(printf %s \"$l\" | iconv -f UTF-8 -t CP437//TRANSLIT 2>/dev/null) && l=$c; "
               "printf \"%s$e\" \"$l\"; done < " +
               file + " > " + file + ".437 && mv " + file + ".437 " + file + " || rm -f " + file +
               ".437";
      case Remedy::kFromUtf16:
        return fromUtf16("UTF-16");
      case Remedy::kFromUtf16Le:
        return fromUtf16("UTF-16LE");
      case Remedy::kFromUtf16Be:
        return fromUtf16("UTF-16BE");
    }
    return "";
  }

  std::string lacks(Feature feature) const override {
    switch (feature) {
      case Feature::kOrdinaryUser:
        return whyNoOrdinaryUser();
      case Feature::kRefusingModes:
        // Root passes by every file mode, so the row runs brellnx as nobody.
        return geteuid() == 0 ? whyNoOrdinaryUser() : "";
      case Feature::kShareModes:
        return "POSIX has no share modes: a file that another program holds open can be written";
      case Feature::kCaseInsensitiveNames:
        return "letter case tells POSIX names apart";
      case Feature::kPreload:
        return isStatic(program()) ? "a static brellnx loads no library, preloaded or not" : "";
      case Feature::kDosDevices:
        return "on POSIX a DOS device name without a colon is an ordinary file name";
      case Feature::kWindowsPaths:
        return "a backslash or a colon is an ordinary character of a POSIX name";
      case Feature::kBatchFiles:
        return "a POSIX system has no cmd to run a Windows batch file";
      case Feature::kWindowsNamedPipes:
        return "POSIX has no \\\\.\\pipe names";
      case Feature::kShellRemedies:
        return std::system("command -v sed iconv > /dev/null") == 0
                   ? ""
                   : "sed or iconv is not installed here";
      case Feature::kShellScripts:
        return std::system("command -v flock > /dev/null") == 0 ? ""
                                                                : "flock is not installed here";
      case Feature::kOpenFilesLimit:
        // Built with the program's own flags, so the tests know a sanitized build.
#ifdef __SANITIZE_ADDRESS__
        return "the sanitizers need descriptors of their own (UBSan's look at memory opens a "
               "pipe)";
#else
        return "";
#endif
      case Feature::kFullDevice:
        return access("/dev/full", W_OK) == 0 ? "" : "there is no /dev/full here";
      case Feature::kLiveLockHolders:
        return access("/proc/self/fdinfo", R_OK) == 0
                   ? ""
                   : "there is no /proc/PID/fdinfo here to list the locks of each descriptor";
      default:
        return "";
    }
  }

  // qemu-user hands QEMU_SET_ENV's settings to the program it runs, not to itself; a
  // sanitized build lets the library come before its runtime.
  std::vector<std::string> delayingTheDataFile() const override {
    const std::string library = BRELLNX_DELAY_OPEN;
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return {
        (command().size() > 1 ? "QEMU_SET_ENV=LD_PRELOAD=" : "LD_PRELOAD=") + library,
        "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"};
  }

  std::string nativePath(const std::string& path) const override { return path; }
  std::string diskName(const std::string& bytes) const override { return bytes; }

  std::vector<std::string> nullDevicePaths() const override { return {"/dev/null"}; }

  int shownColour(int colour) const override { return sgrForeground(colour); }
  bool showsBlack(int sgr) const override { return sgr == 40; }

  std::shared_ptr<void> holdOpen(const std::string&, const std::string&) const override {
    return nullptr;
  }
  std::shared_ptr<UnreadPipe> serveUnreadPipe(const std::string&) const override { return nullptr; }
  std::shared_ptr<HeldRunLock> holdRunLock(const std::string& dir) const override {
    return std::make_shared<PosixRunLock>(dir);
  }
};

}  // namespace

const Target& target() {
  static const PosixTarget posix;
  return posix;
}

}  // namespace brellnx::test
