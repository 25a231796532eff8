#ifndef BRELLNX_TESTS_SUPPORT_TARGET_H_
#define BRELLNX_TESTS_SUPPORT_TARGET_H_

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/error.h"
#include "support/temp_dir.h"

namespace brellnx::test {

struct ProgramResult;

// What the end-to-end tests run brellnx on may lack. A row that needs one of these asks the
// target first, and is skipped with the target's reason where it is missing.
enum class Feature {
  kBlockingFifos,           // opening or reading a FIFO with nobody at the other end waits
  kDevicePaths,             // /dev/stdout, /dev/fd/1 and terminals name open files
  kFileSizeLimit,           // a process can be held to a file size (RLIMIT_FSIZE)
  kOrdinaryUser,            // the tests can run brellnx as another, unprivileged user
  kRefusingModes,           // a file's mode refuses brellnx as the tests run it (asOrdinaryUser
                            // where kOrdinaryUser is there)
  kShareModes,              // another program can hold a file open and refuse writers
  kCaseInsensitiveNames,    // SCORES.TXT names the file scores.txt
  kWindowsPaths,            // backslashes and drive letters are a path's separators and root
  kStopSignals,             // SIGTERM, SIGHUP and SIGTSTP stop a run, and a shell sees the status
  kBreakEndsABlockedWrite,  // a break ends a write that waits in a full pipe or FIFO
  kClosedStandardStreams,   // brellnx can be started with a standard descriptor closed
  kDosDevices,              // COM3, LPT1 and NUL without a colon name the system's devices
  kFilesNamedLikeDevices,   // COM3, LPT1 and NUL without a colon are ordinary file names
  kSymbolicLinks,           // a screen path may be a symbolic link, made with symlink()
  kPreload,                 // a library can be preloaded into brellnx (LD_PRELOAD)
  kShellAfterTheRun,        // the shell in a tmux pane gets the terminal back once brellnx ends
  kBatchFiles,              // cmd runs a Windows batch file (commandInterpreter())
  kFlushErrorsReported,     // closing a file reports its file system's failure to flush it
  kListingErrorsReported,   // a directory listing that fails part way is reported as failed
  kTerminalModes,           // brellnx sets the modes (termios) of the terminal it runs on
  kBreakInAStalledRead,     // a break ends a read that waits on a stalled file system, or is
                            // seen as soon as a read that cannot be ended has ended
  kBreakEndsAWaitingRead,   // a break ends a read that waits in a FIFO, and shows at once
  kShellRemedies,           // the commands that warnings advise run in sh here (sed, iconv)
  kWindowsNamedPipes,       // a screen path may name a pipe that another program serves
                            // (\\.\pipe\NAME), and a break ends a write that waits in it
  kLocaleCharacterSet,      // the locale (LC_ALL, LC_CTYPE, LANG) names the character set
                            // that --check shows the screen in
  kShellScripts,            // README.md's shell script for a board's event runs here, in sh
                            // with flock(1)
  kColourPreview,           // --check in a terminal that shows colours draws the ANSI screen
  kLongCurrentDirectory,    // brellnx can start in a current directory whose path is longer
                            // than 260 characters
  kCutErrorsReported,       // a cut of a file's length that its file system fails (EIO) is
                            // reported as an I/O error
  kEmptyWritesReturned,     // a write that the file system takes nothing of comes back to
                            // brellnx as a write of 0 bytes
  kProcessorTimeLimit,      // a process can be held to a soft limit of processor time (SIGXCPU)
  kOpenFilesLimit,          // a process can be held to a number of descriptors (RLIMIT_NOFILE)
  kLeases,                  // another program can hold a lease on a file (F_SETLEASE), which an
                            // open for writing waits on
  kFullDevice,              // /dev/full opens, and every write to it fails for want of room
  kLiveLockHolders,         // the system tells which live process holds a run's lock
  kRemovableDirectory,      // a directory can be removed while brellnx has it as its current
                            // one
  kVolumesApart,            // each file system that the tests mount is a volume of its own
                            // to brellnx, whatever its files' numbers
};

// What a warning tells the sysop to do to an input file.
enum class Remedy {
  kCrLfLineEnds,     // every line end made CR LF; safe to repeat
  kFromUtf8,         // converted from UTF-8 to code page 437
  kFromUtf8AndMark,  // the same, with a byte-order mark at the start removed first
  kFromWindows1252,  // converted from Windows-1252 to code page 437
  kFromUtf8ByLine,   // each UTF-8 line converted to code page 437, the others kept
  kFromUtf16,        // converted from UTF-16 with a byte-order mark, line ends made CR LF
  kFromUtf16Le,      // the same without the mark, little-endian
  kFromUtf16Be,      // and big-endian
};

// Why a run ended, as a status file or a process status shows it.
enum class Ending { kComplete, kFailed, kBreak };

// The failures whose words a message ends with, beyond those every platform names.
enum class OtherFailure {
  kSharingViolation,  // another program holds the file open without sharing it for writing
  kBrokenPipe,        // a write into a pipe that nobody reads any more
  kFileTooLarge,      // a write past the process's file-size limit
  kInputOutputError,  // the device or file system failed (EIO)
};

// A named pipe that another program serves and never reads, with room for one byte, so that a
// write of more waits there until it is ended.
class UnreadPipe {
 public:
  virtual ~UnreadPipe() = default;
  // Its name, as a screen path gives it.
  virtual std::string path() const = 0;
  // Waits until a write waits in the pipe, for at most ten seconds; false when none came.
  virtual bool waitUntilAWriteWaits() const = 0;
  // Ends the server, and returns what it was sent and still holds.
  virtual std::string received() = 0;
};

// The lock by which a run has its board directory to itself, held by the tests as the run in
// progress would hold it, until it is dropped.
class HeldRunLock {
 public:
  virtual ~HeldRunLock() = default;
  // How a run that waits for it names its holder, after the directory: " (process 4242)", or
  // nothing where the system does not tell.
  virtual std::string holderShown() const = 0;
};

// The platform that the end-to-end tests run brellnx on, where platforms differ: how to start
// it, the words and line ends of what it says, how a break ends it, and what it lacks. The
// tests are built for the machine they run on and ask this instead of testing the platform.
class Target {
 public:
  virtual ~Target() = default;

  // The words that start brellnx: the binary, or the emulator and its options first.
  virtual std::vector<std::string> command() const = 0;
  // The words that run the batch file named after them in cmd, as `cmd /c` does, and end with
  // its status. Needs Feature::kBatchFiles.
  virtual std::vector<std::string> commandInterpreter() const = 0;
  // The same in a tmux pane: brellnx with `arguments` (already quoted for a shell), on the
  // pane's terminal or console. Once it ends, the file "status" in the pane's directory holds
  // paneStatus() of its ending.
  virtual std::string paneCommand(const std::string& arguments) const = 0;
  virtual std::string paneStatus(Ending ending) const = 0;
  // Whether `result` is a run that a break ended.
  virtual bool endedByBreak(const ProgramResult& result) const = 0;

  // The system's words for a failure, as a message ends with them.
  virtual std::string reason(SystemFailure failure) const = 0;
  virtual std::string reason(OtherFailure failure) const = 0;
  // How the lines of standard error, --help, --version and --check end.
  virtual std::string lineEnd() const = 0;
  // The words that end a warning's advice to do `remedy` to `file`: how the command is run
  // with the system's own tools, and the command; then that --fix mends it (Windows-1252's
  // advice is that alone).
  virtual std::string remedy(Remedy remedy, const std::string& file) const = 0;

  // The environment settings that preload tests/support/delay_open.c into brellnx (and not
  // into an emulator): the opening of brellnx.dat is delayed by a second, marked by a file
  // "delaying". Needs Feature::kPreload.
  virtual std::vector<std::string> delayingTheDataFile() const = 0;

  // Empty when the target has `feature`; otherwise why it has not.
  virtual std::string lacks(Feature feature) const = 0;

  // The name of the file that a screen path of `bytes` (code page 437, as brellnx.cfg holds
  // them) makes on the build machine's disk: the bytes as they stand, or their UTF-8 where
  // the target reads a path as code page 437 text.
  virtual std::string diskName(const std::string& bytes) const = 0;
  // `path` as brellnx names it: the same, or Windows' name for it (Z:\tmp\... under Wine).
  virtual std::string nativePath(const std::string& path) const = 0;
  // Screen paths that name the null device: the screen is taken and nothing is kept.
  virtual std::vector<std::string> nullDevicePaths() const = 0;
  // How the console shows PC colour `colour` in a tmux pane: its SGR foreground code, or -1
  // for the terminal's own.
  virtual int shownColour(int colour) const = 0;
  // Whether a tmux pane's background `sgr` is the console's black.
  virtual bool showsBlack(int sgr) const = 0;

  // Holds `path` open in another program, shared for reading only, while the returned object
  // lives. Needs Feature::kShareModes.
  virtual std::shared_ptr<void> holdOpen(const std::string& dir, const std::string& path) const = 0;
  // Serves an UnreadPipe from another program, started in `dir`, until the returned object is
  // dropped. Needs Feature::kWindowsNamedPipes.
  virtual std::shared_ptr<UnreadPipe> serveUnreadPipe(const std::string& dir) const = 0;
  // Holds the run lock of directory `dir`, taken by another spelling of its name than a run
  // in it uses (in capitals on Windows), until the returned object is dropped.
  virtual std::shared_ptr<HeldRunLock> holdRunLock(const std::string& dir) const = 0;
};

// The SGR code of PC colour `colour` (0 to 15) as a foreground, as the committed table
// tests/golden/pc-colours.txt gives it.
inline int sgrForeground(int colour) {
  static const std::map<int, int> codes = [] {
    std::map<int, int> read;
    std::istringstream table(readFile(goldenFixture("pc-colours.txt")));
    for (std::string line; std::getline(table, line);) {
      if (line.empty() || line.starts_with('#')) continue;
      std::istringstream row(line);
      int pc = 0, sgr = 0;
      std::string name;
      if (!(row >> pc >> name >> sgr)) throw std::runtime_error("pc-colours.txt: " + line);
      read[pc] = sgr;
    }
    return read;
  }();
  return codes.at(colour);
}

// The target this build's tests run against.
const Target& target();

// How the target's sysop types --fix, as the advice gives it: "brellnx /fix" where paths are
// Windows', "brellnx --fix" elsewhere.
inline std::string fixCommandWords() {
  return target().lacks(Feature::kWindowsPaths).empty() ? "brellnx /fix" : "brellnx --fix";
}

// Skips the test, with the target's reason, when the target lacks `feature`.
#define BRELLNX_SKIP_UNLESS(feature)                                                      \
  do {                                                                                    \
    if (const std::string why = ::brellnx::test::target().lacks(feature); !why.empty()) { \
      GTEST_SKIP() << why;                                                                \
    }                                                                                     \
  } while (false)

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_TARGET_H_
