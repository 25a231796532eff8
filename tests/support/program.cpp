#include "support/program.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace brellnx::test {

namespace fs = std::filesystem;

namespace {

bool becomeNobody() {
  constexpr uid_t kNobody = 65534;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

}  // namespace

std::string whyNoOrdinaryUser() {
  if (geteuid() != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (!becomeNobody()) _exit(2);
    _exit(access(BRELLNX_BINARY, X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return WEXITSTATUS(status) == 2 ? "cannot become nobody here"
                                  : "nobody cannot run " + std::string(BRELLNX_BINARY);
}

ProgramResult runProgram(const fs::path& dir, const ProgramOptions& options) {
  ScopedTempDir capture;
  const std::string outPath = (capture / "out").string();
  const std::string errPath = (capture / "err").string();

  std::vector<std::string> words = {BRELLNX_BINARY};
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child has no controlling terminal, so that it never draws on the one the tests
    // were started from, and starts with SIGINT at its default and no signal blocked,
    // whatever the test runner inherited.
    setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGINT, SIG_DFL);
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                            static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const int in = open(options.input.c_str(), O_RDONLY);
    const int out = options.output >= 0 ? options.output
                                        : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (options.asOrdinaryUser && geteuid() == 0 && !becomeNobody()) _exit(125);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    for (const std::string& setting : options.environment) putenv(strdup(setting.c_str()));
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }

  if (options.whileRunning) options.whileRunning(pid);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  ProgramResult result;
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (options.output < 0) result.out = readFile(outPath);
  result.err = readFile(errPath);
  return result;
}

}  // namespace brellnx::test
