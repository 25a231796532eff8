#ifndef BRELLNX_TESTS_SUPPORT_PROGRAM_H_
#define BRELLNX_TESTS_SUPPORT_PROGRAM_H_

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace brellnx::test {

struct ProgramResult {
  int exitStatus = -1;            // when it exited
  int signal = 0;                 // when a signal ended it
  bool killedAtDeadline = false;  // it had not ended by the deadline, and SIGKILL ended it
  std::string out;
  std::string err;
};

struct ProgramOptions {
  std::vector<std::string> program;      // the words that start another program than brellnx
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // NAME=value settings added to the test's own
  std::string input = "/dev/null";       // what standard input is
  long fileSizeLimit = -1;               // bytes; SIGXFSZ as by default, as a shell leaves it
  long openFilesLimit = -1;              // RLIMIT_NOFILE, the standard descriptors included
  long processorSeconds = -1;            // the soft limit of processor time (SIGXCPU); the hard
                                         // one, which kills, a minute later
  int output = -1;                       // standard output's descriptor when not captured
  int error = -1;                        // standard error's descriptor when not captured
  std::vector<int> closed;               // standard descriptors it starts with closed
  std::vector<int> ignored;              // signals it starts with ignored, as nohup does
  std::vector<int> blocked;              // signals it starts with blocked, as some managers do
  bool asOrdinaryUser = false;           // when the tests run as root, run it as nobody, so that
                                         // file modes refuse access; `dir` must be open to all
  // Called once the program has started, with its process id.
  std::function<void(pid_t)> whileRunning;
  // After whileRunning, how long the program may take before it is killed.
  double deadlineSeconds = 120;
};

// Waits until process `pid` sleeps in the system call `number` (SYS_openat, SYS_read, ...),
// for at most five seconds; where the system does not tell, waits half a second instead.
// Under an emulator, whose calls /proc numbers as the host's, any call it sleeps in for a
// fifth of a second counts.
void waitUntilBlockedIn(pid_t pid, long number);

// Opens the FIFO at `path` for writing once a reader has opened it, trying for at most
// `seconds`; -1 when no reader came.
int openFifoForWriting(const std::filesystem::path& path, double seconds = 10);

// Empty when asOrdinaryUser can work here; otherwise why not (the binary is out of nobody's
// reach, say).
std::string whyNoOrdinaryUser();

// The words that start the real brellnx binary, as the target starts it: the binary itself,
// or an emulator and its options first.
std::vector<std::string> programCommand();

// The same as one line for a shell, each word quoted.
std::string programCommandLine();

// Shell-quotes a word.
std::string shellQuote(const std::string& word);

// `text` with its "{dir}" replaced by `dir` in quotes, as brellnx names the directory that a
// run started in (its full path, in the target's own form).
std::string withRunDirectory(std::string text, const std::filesystem::path& dir);

// Runs the real brellnx binary (or options.program) in `dir`, in a session of its own with no
// controlling terminal, with standard output and error captured.
ProgramResult runProgram(const std::filesystem::path& dir, const ProgramOptions& options = {});

// Waits until the program `pid` sleeps in a system call on the file that `fd`, a descriptor of
// the caller's, is open on (a read of a FIFO, a write to a full pipe), for at most five seconds;
// where the system does not tell, waits a while instead. The call is told by the descriptor it
// was given, never by its number: under an emulator, /proc shows the host's numbers.
void waitUntilBlockedOn(pid_t pid, int fd);

// Fills the pipe or terminal behind `fd` until it takes no more, even after a pause in which
// a terminal moves what it holds on to its other end; returns how many bytes that took. `fd`
// is left blocking as it was.
std::size_t fillPipe(int fd);

// The input files and screens (brellnx.*, scores.*) that process `pid` holds open, by the last
// part of the names they were opened by.
std::vector<std::string> openRunFiles(pid_t pid);

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_PROGRAM_H_
