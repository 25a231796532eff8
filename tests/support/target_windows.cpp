// The end-to-end tests' target when brellnx is a Windows program: brellnx.exe run under Wine
// through tests/wine/wine.sh, in the build's own prefix, with Windows' words for its failures
// as the helper (tests/wine/wine_helper.cpp) asks Windows for them.

#include <iconv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "support/program.h"
#include "support/target.h"
#include "support/tmux_pane.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// Windows' words for the helper's key.
const std::string& windowsReason(const std::string& key) {
  static const std::map<std::string, std::string> reasons = [] {
    ScopedTempDir dir;
    ProgramOptions options;
    options.arguments = {"reasons"};
    options.program = {BRELLNX_WINE_SCRIPT, BRELLNX_WINE_PREFIX, BRELLNX_WINE_HELPER};
    const ProgramResult result = runProgram(dir.path(), options);
    if (result.exitStatus != 0) throw std::runtime_error("wine_helper reasons: " + result.err);
    std::map<std::string, std::string> found;
    std::istringstream lines(result.out);
    for (std::string name, reason; lines >> name && std::getline(lines >> std::ws, reason);) {
      if (reason.ends_with('\r')) reason.pop_back();  // the helper's text-mode line end
      found[name] = reason;
    }
    return found;
  }();
  return reasons.at(key);
}

// The helper's pipe, \\.\pipe\brellnx-<the directory's name>, served until it is dropped or
// has said what it received. Its files in the directory tell what it does.
class HelperPipe : public UnreadPipe {
 public:
  explicit HelperPipe(const fs::path& dir)
      : name_("brellnx-" + dir.filename().string()),
        ready_(dir / "pipe.ready"),
        waiting_(dir / "pipe.waiting"),
        received_(dir / "pipe.received") {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) == 0) {
        execl(BRELLNX_WINE_SCRIPT, BRELLNX_WINE_SCRIPT, BRELLNX_WINE_PREFIX, BRELLNX_WINE_HELPER,
              "pipe", name_.c_str(), ready_.filename().c_str(), waiting_.filename().c_str(),
              received_.filename().c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    if (!waitForFile(ready_)) {
      end();
      throw std::runtime_error("the helper did not serve \\\\.\\pipe\\" + name_);
    }
  }
  ~HelperPipe() override { end(); }

  std::string path() const override { return "\\\\.\\pipe\\" + name_; }
  bool waitUntilAWriteWaits() const override { return waitForFile(waiting_); }
  std::string received() override {
    end();
    return fs::exists(received_) ? readFile(received_) : "(the helper said nothing)";
  }

 private:
  void end() {
    if (pid_ <= 0) return;
    fs::remove(ready_);
    waitpid(std::exchange(pid_, 0), nullptr, 0);
  }

  std::string name_;
  fs::path ready_, waiting_, received_;
  pid_t pid_ = 0;
};

// The helper's hold of the run lock of a directory, taken in it as a run there takes it, by
// the directory's name in capitals. Its file, in a directory of its own, tells that it holds it.
class HelperRunLock : public HeldRunLock {
 public:
  HelperRunLock(const std::string& dir, const std::string& spelling) : held_(ready_ / "held") {
    const std::string ready = nativePathOf(held_.string());
    pid_ = fork();
    if (pid_ == 0) {
      execl(BRELLNX_WINE_SCRIPT, BRELLNX_WINE_SCRIPT, BRELLNX_WINE_PREFIX, BRELLNX_WINE_HELPER,
            "runlock", spelling.c_str(), ready.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (!waitForFile(held_)) {
      end();
      throw std::runtime_error("the helper did not take the run lock of " + dir);
    }
  }
  ~HelperRunLock() override { end(); }

  // A mutex does not tell who owns it.
  std::string holderShown() const override { return ""; }

  // Wine shows the build machine's root as drive Z:.
  static std::string nativePathOf(const std::string& path) {
    std::string native = "Z:" + path;
    for (char& c : native) c = c == '/' ? '\\' : c;
    return native;
  }

 private:
  void end() {
    if (pid_ <= 0) return;
    fs::remove(held_);
    waitpid(std::exchange(pid_, 0), nullptr, 0);
  }

  ScopedTempDir ready_;
  fs::path held_;
  pid_t pid_ = 0;
};

class WindowsTarget : public Target {
 public:
  std::vector<std::string> command() const override {
    return {BRELLNX_WINE_SCRIPT, BRELLNX_WINE_PREFIX, BRELLNX_BINARY};
  }

  // Wine's own cmd, in the build's prefix.
  std::vector<std::string> commandInterpreter() const override {
    return {BRELLNX_WINE_SCRIPT, BRELLNX_WINE_PREFIX, "cmd", "/c"};
  }

  // The helper runs brellnx.exe on the pane's console and writes its status as Windows gives
  // it (Wine hands on only its low byte), gives the console the title that says the run has
  // ended, then keeps the console as brellnx.exe left it.
  std::string paneCommand(const std::string& arguments) const override {
    return "sh -c 'echo $$ > pid; exec \"$@\"' sh " + shellQuote(BRELLNX_WINE_SCRIPT) + " " +
           shellQuote(BRELLNX_WINE_PREFIX) + " " + shellQuote(BRELLNX_WINE_HELPER) +
           " status status " + shellQuote(kRunEndedTitle) + " " + shellQuote(BRELLNX_BINARY) +
           arguments;
  }

  std::string paneStatus(Ending ending) const override {
    switch (ending) {
      case Ending::kComplete:
        return "0x00000000\n";
      case Ending::kFailed:
        return "0x00000001\n";
      case Ending::kBreak:
        return "0xC000013A\n";  // STATUS_CONTROL_C_EXIT
    }
    return "";
  }

  // Wine hands on the low byte of STATUS_CONTROL_C_EXIT.
  bool endedByBreak(const ProgramResult& result) const override {
    return result.exitStatus == 0x3A;
  }

  std::string reason(SystemFailure failure) const override {
    switch (failure) {
      case SystemFailure::kNoSuchFile:
        return windowsReason("no-such-file");
      case SystemFailure::kNoSuchDirectory:
        return windowsReason("no-such-directory");
      case SystemFailure::kNotADirectory:
        return windowsReason("not-a-directory");
      case SystemFailure::kNameTooLong:
        return windowsReason("name-too-long");
      case SystemFailure::kIsADirectory:
        return windowsReason("is-a-directory");
      case SystemFailure::kAccessDenied:
        return windowsReason("access-denied");
      case SystemFailure::kDiskFull:
        return windowsReason("disk-full");
    }
    return "";
  }

  std::string reason(OtherFailure failure) const override {
    switch (failure) {
      case OtherFailure::kSharingViolation:
        return windowsReason("sharing-violation");
      case OtherFailure::kBrokenPipe:
        return windowsReason("broken-pipe");
      case OtherFailure::kFileTooLarge:
        return "";  // Windows has no file-size limit
      case OtherFailure::kInputOutputError:
        return "";  // not seen under Wine: see kFlushErrorsReported
    }
    return "";
  }

  std::string lineEnd() const override { return "\r\n"; }

  // Commands for PowerShell, Windows' own, never sed, iconv or unix2dos.
  std::string remedy(Remedy remedy, const std::string& file) const override {
    const std::string path = "\"$PWD\\" + file + "\"";
    const auto conversion = [&](const std::string& from) {
      return "$text = [IO.File]::ReadAllText(" + path + ", " + from +
             "); [IO.File]::WriteAllText(" + path + ", $text, [Text.Encoding]::GetEncoding(437))";
    };
    std::string command;
    switch (remedy) {
      case Remedy::kCrLfLineEnds:
        command = "$text = [Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes(" +
                  path + ")) -replace \"`r*`n|`r\", \"`r`n\"; [IO.File]::WriteAllText(" + path +
                  ", $text, [Text.Encoding]::GetEncoding(28591))";
        break;
      case Remedy::kFromUtf8:
      case Remedy::kFromUtf8AndMark:
        command = conversion("[Text.Encoding]::UTF8");
        break;
      case Remedy::kFromWindows1252:
        command = conversion("[Text.Encoding]::GetEncoding(1252)");
        break;
      case Remedy::kFromUtf8ByLine:
        command =
            "$bytes = [Text.Encoding]::GetEncoding(28591); $utf8 = New-Object "
            "Text.UTF8Encoding $false, $true; $cp437 = [Text.Encoding]::GetEncoding(437); "
            "$lines = foreach ($line in ($bytes.GetString([IO.File]::ReadAllBytes(" +
            path +
            ")) -split \"`n\")) { try { $bytes.GetString($cp437.GetBytes($utf8.GetString("
            "$bytes.GetBytes($line)))) } catch { $line } }; [IO.File]::WriteAllBytes(" +
            path + ", $bytes.GetBytes($lines -join \"`n\"))";
        break;
      case Remedy::kFromUtf16:
      case Remedy::kFromUtf16Le:
      case Remedy::kFromUtf16Be:
        command = "$text = [IO.File]::ReadAllText(" + path + ", [Text.Encoding]::" +
                  (remedy == Remedy::kFromUtf16Be ? "BigEndianUnicode" : "Unicode") +
                  ") -replace \"`r*`n|`r\", \"`r`n\"; [IO.File]::WriteAllText(" + path +
                  ", $text, [Text.Encoding]::GetEncoding(437))";
        break;
    }
    const std::string fix = "brellnx /fix mends it (the old file is kept as " + file + ".bak)";
    if (remedy == Remedy::kFromWindows1252) return fix;
    return "with this command in PowerShell, in the file's folder: " + command + "; " + fix;
  }

  std::string lacks(Feature feature) const override {
    switch (feature) {
      case Feature::kBlockingFifos:
        return "Wine opens a FIFO without waiting for its other end, and reads what is there as "
               "the whole file";
      case Feature::kDevicePaths:
        return "Windows has no /dev/stdout, /dev/fd or terminal devices to name as a path";
      case Feature::kFileSizeLimit:
        return "Windows has no file-size limit for a process";
      case Feature::kProcessorTimeLimit:
        return "Windows has no soft limit of processor time that a process is told of";
      case Feature::kOpenFilesLimit:
        return "Windows has no limit on a process's handles to set, and Wine needs its own";
      case Feature::kLeases:
        return "a lease is Linux's own: Wine opens a leased file as the run does, waiting";
      case Feature::kOrdinaryUser:
        return "Wine runs only in a prefix that the user owns";
      case Feature::kRefusingModes:
        return geteuid() == 0 ? "Wine lets root write a read-only file" : "";
      case Feature::kStopSignals:
        return "Windows has no signals for kill to send, block or ignore (SIGTERM, SIGHUP, "
               "SIGQUIT, SIGTSTP, SIGINT); Ctrl-C in the console is its one stop";
      case Feature::kBreakEndsABlockedWrite:
        return "Wine cannot cancel a write that waits in a Unix pipe or FIFO: CancelSynchronousIo "
               "finds nothing to cancel there (ERROR_NOT_FOUND), where it ends one that waits in "
               "a Windows named pipe (kWindowsNamedPipes)";
      case Feature::kClosedStandardStreams:
        return "Wine gives a descriptor closed on the Linux side to a file of its own start";
      case Feature::kFilesNamedLikeDevices:
        return "Windows takes COM3, LPT1 and NUL for its devices, with any extension too";
      case Feature::kSymbolicLinks:
        return "a Linux symbolic link is no Windows link, and Wine does not create a file "
               "through one";
      case Feature::kPreload:
        return "a Windows program takes no LD_PRELOAD";
      case Feature::kFlushErrorsReported:
        return "Wine does not report the error of the Unix close that flushes a file (a FUSE "
               "or network file system's failed flush)";
      case Feature::kListingErrorsReported:
        return "Wine ends a directory's listing at the Unix read that fails (a FUSE or network "
               "file system's EIO part way), and FindNextFile reports the end of the entries";
      case Feature::kBreakInAStalledRead:
        return "Wine cannot end a read that waits on a Unix file system: it makes the read "
               "again after EINTR, out of CancelSynchronousIo's reach, and a Ctrl-C's handler "
               "starts only once the read has ended, on a thread of its own that the run may "
               "outpace";
      case Feature::kBreakEndsAWaitingRead:
        return "Wine makes a read that waits in a Unix FIFO again after EINTR, and a Ctrl-C's "
               "handler starts only once the read has ended";
      case Feature::kTerminalModes:
        return "brellnx.exe sets the modes of its console, not of the terminal: Wine's console "
               "sets those, and takes no key with them locked";
      case Feature::kShellAfterTheRun:
        return "the helper keeps the console as brellnx.exe left it until the test ends";
      case Feature::kShellRemedies:
        return "the commands that warnings advise on Windows are PowerShell's, which does not "
               "run here";
      case Feature::kShellScripts:
        return "README.md's shell script is for a POSIX shell; its batch file is Windows' own";
      case Feature::kFullDevice:
        return "Windows has no device that refuses every write for want of room, as /dev/full "
               "does";
      case Feature::kLiveLockHolders:
        return "a named mutex tells no owner, so a run's wait names no process on Windows (the "
               "RunLock rows show that)";
      case Feature::kLocaleCharacterSet:
        return "Windows shows --check's screen in the console's code page, which no locale "
               "variable sets";
      case Feature::kColourPreview:
        return "Wine's console does not take escape sequences (no virtual terminal processing), "
               "so --check shows the MONO screen there";
      case Feature::kLongCurrentDirectory:
        return "Wine starts a program whose directory is longer than MAX_PATH in C:\\windows "
               "instead";
      case Feature::kCutErrorsReported:
        return "Wine reports a cut that fails with EIO (SetEndOfFile over a failed ftruncate) "
               "as ERROR_NOACCESS, \"No access to memory location\"";
      case Feature::kEmptyWritesReturned:
        return "Wine's own WriteFile makes a Unix write that takes nothing again, without end, "
               "and never returns to brellnx.exe";
      case Feature::kRemovableDirectory:
        return "Windows refuses to remove a directory that a process has as its current one";
      case Feature::kVolumesApart:
        return "Wine gives every Unix file system under drive Z: one volume serial number, so "
               "files of two mounts with one inode number are one file to brellnx.exe";
      default:
        return "";
    }
  }

  std::string nativePath(const std::string& path) const override {
    return HelperRunLock::nativePathOf(path);
  }

  std::vector<std::string> delayingTheDataFile() const override { return {}; }

  // Wine keeps a Windows name on the Linux side in UTF-8.
  std::string diskName(const std::string& bytes) const override {
    iconv_t convert = iconv_open("UTF-8", "CP437");
    if (convert == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP437 converter");
    std::string in = bytes;
    std::string out(bytes.size() * 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t fromLeft = in.size(), toLeft = out.size();
    const std::size_t done = iconv(convert, &from, &fromLeft, &to, &toLeft);
    iconv_close(convert);
    if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("not code page 437");
    out.resize(out.size() - toLeft);
    return out;
  }

  // Windows takes these names for the device in any letter case and with any extension.
  std::vector<std::string> nullDevicePaths() const override { return {"NUL", "nul", "nul.txt"}; }

  // Wine draws the PC's colours with the bright SGR codes, and leaves light grey, the
  // console's own colour, to the terminal's default.
  int shownColour(int colour) const override { return colour == 7 ? -1 : sgrForeground(colour); }
  bool showsBlack(int sgr) const override { return sgr == 40 || sgr == -1; }

  std::shared_ptr<void> holdOpen(const std::string& dir, const std::string& path) const override {
    const fs::path ready = fs::path(dir) / (path + ".held");
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) == 0) {
        execl(BRELLNX_WINE_SCRIPT, BRELLNX_WINE_SCRIPT, BRELLNX_WINE_PREFIX, BRELLNX_WINE_HELPER,
              "hold", path.c_str(), ready.filename().c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    std::shared_ptr<void> held(nullptr, [ready, pid](void*) {
      fs::remove(ready);
      waitpid(pid, nullptr, 0);
    });
    if (!waitForFile(ready)) throw std::runtime_error("the helper did not hold " + path + " open");
    return held;
  }

  std::shared_ptr<UnreadPipe> serveUnreadPipe(const std::string& dir) const override {
    return std::make_shared<HelperPipe>(dir);
  }

  std::shared_ptr<HeldRunLock> holdRunLock(const std::string& dir) const override {
    std::string capitals = nativePath(dir);
    for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return std::make_shared<HelperRunLock>(dir, capitals);
  }
};

}  // namespace

const Target& target() {
  static const WindowsTarget windows;
  return windows;
}

}  // namespace brellnx::test
