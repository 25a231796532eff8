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
  int exitStatus = -1;  // when it exited
  int signal = 0;       // when a signal ended it
  std::string out;
  std::string err;
};

struct ProgramOptions {
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // NAME=value settings added to the test's own
  std::string input = "/dev/null";       // what standard input is
  long fileSizeLimit = -1;               // bytes; SIGXFSZ is ignored, so writes come up short
  int output = -1;                       // standard output's descriptor when not captured
  bool asOrdinaryUser = false;           // when the tests run as root, run it as nobody, so that
                                         // file modes refuse access; `dir` must be open to all
  // Called once the program has started, with its process id.
  std::function<void(pid_t)> whileRunning;
};

// Empty when asOrdinaryUser can work here; otherwise why not (the binary is out of nobody's
// reach, say).
std::string whyNoOrdinaryUser();

// Runs the real brellnx binary in `dir`, in a session of its own with no controlling
// terminal, with standard output and error captured.
ProgramResult runProgram(const std::filesystem::path& dir, const ProgramOptions& options = {});

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_PROGRAM_H_
