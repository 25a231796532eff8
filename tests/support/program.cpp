#include "support/program.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/target.h"

namespace brellnx::test {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

namespace {

bool becomeNobody() {
  constexpr uid_t kNobody = 65534;
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Waits for `pid` to end, killing it once `seconds` have passed; returns its wait status.
int waitWithDeadline(pid_t pid, double seconds, bool& killed) {
  const auto deadline = steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid || (ended < 0 && errno != EINTR)) return status;
    if (steady_clock::now() > deadline && !killed) {
      kill(pid, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // between looks
  }
}

}  // namespace

void waitUntilBlockedIn(pid_t pid, long number) {
  // Under an emulator /proc shows the host's numbers, not the target's: any call it sleeps in
  // will do there, once it has slept in that one call, with the same arguments, for a fifth
  // of a second. The emulator's own short waits as it starts (a page read from the disk) are
  // no wait of the program's.
  const bool emulated = programCommand().size() > 1;
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  std::string asleepIn;
  int asleepFor = 0;
  for (int tries = 0; tries < 500; ++tries) {
    std::ifstream in(path);
    std::string current;  // "running" while it is not blocked; else the number and arguments
    if (!std::getline(in, current) || current.empty()) break;
    if (current.starts_with("running")) {
      asleepFor = 0;
    } else if (!emulated) {
      if (std::stol(current) == number) return;
    } else {
      asleepFor = current == asleepIn ? asleepFor + 1 : 1;
      asleepIn = current;
      if (asleepFor >= 20) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // nothing tells: a while
}

int openFifoForWriting(const fs::path& path, double seconds) {
  // A blocking open returns as soon as the reader opens, however briefly it holds the FIFO
  // (Wine opens one, and reads it, without waiting). Where no reader comes by the deadline,
  // a reader of our own lets the open return.
  std::promise<int> opened;
  std::future<int> result = opened.get_future();
  std::thread opener([&] { opened.set_value(open(path.c_str(), O_WRONLY | O_CLOEXEC)); });
  const auto wait = std::chrono::duration<double>(seconds);
  if (result.wait_for(wait) == std::future_status::ready) {
    opener.join();
    return result.get();
  }
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  opener.join();
  const int writer = result.get();
  if (writer >= 0) close(writer);
  if (reader >= 0) close(reader);
  return -1;
}

std::string whyNoOrdinaryUser() {
  if (geteuid() != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    if (!becomeNobody()) _exit(2);
    // An emulator reads the binary as well as running itself.
    const std::vector<std::string> command = programCommand();
    const bool reachable = access(command.front().c_str(), X_OK) == 0 &&
                           (command.size() == 1 || access(command.back().c_str(), R_OK) == 0);
    _exit(reachable ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
  return WEXITSTATUS(status) == 2 ? "cannot become nobody here"
                                  : "nobody cannot run " + programCommandLine();
}

std::vector<std::string> programCommand() { return target().command(); }

std::string programCommandLine() {
  std::string line;
  for (const std::string& word : programCommand()) {
    if (!line.empty()) line += ' ';
    line += shellQuote(word);
  }
  return line;
}

std::string shellQuote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string withRunDirectory(std::string text, const fs::path& dir) {
  static constexpr std::string_view kRunDirectory = "{dir}";
  if (const std::size_t at = text.find(kRunDirectory); at != std::string::npos) {
    text.replace(at, kRunDirectory.size(),
                 "'" + target().nativePath(fs::canonical(dir).string()) + "'");
  }
  return text;
}

ProgramResult runProgram(const fs::path& dir, const ProgramOptions& options) {
  ScopedTempDir capture;
  const std::string outPath = (capture / "out").string();
  const std::string errPath = (capture / "err").string();

  std::vector<std::string> words = options.program.empty() ? programCommand() : options.program;
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The child has no controlling terminal, so that it never draws on the one the tests
    // were started from, and starts with the signals it handles at their defaults and no
    // signal blocked, whatever the test runner inherited.
    setsid();
    // A row that ends it by SIGQUIT leaves no core file behind.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGQUIT, SIGPIPE}) {
      signal(number, SIG_DFL);
    }
    // Then as a row asks: inherited across exec, as from nohup, trap '' or a service manager.
    for (const int number : options.ignored) signal(number, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int number : options.blocked) sigaddset(&blocked, number);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    // brellnx meets the limit with SIGXFSZ as it is by default, which would end it silently.
    if (options.fileSizeLimit >= 0) {
      signal(SIGXFSZ, SIG_DFL);
      const rlimit limit = {static_cast<rlim_t>(options.fileSizeLimit),
                            static_cast<rlim_t>(options.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.processorSeconds >= 0) {
      const rlimit limit = {static_cast<rlim_t>(options.processorSeconds),
                            static_cast<rlim_t>(options.processorSeconds + 60)};
      setrlimit(RLIMIT_CPU, &limit);
    }
    const int in = open(options.input.c_str(), O_RDONLY);
    const int out = options.output >= 0 ? options.output
                                        : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = options.error >= 0 ? options.error
                                       : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (options.asOrdinaryUser && geteuid() == 0 && !becomeNobody()) _exit(125);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(126);
    // What brellnx shows of the data depends on the locale's character set: the C locale's,
    // whatever the locale the tests run in, unless the row names one.
    const auto namesALocale = [](const std::string& setting) {
      return setting.starts_with("LANG=") || setting.starts_with("LC_ALL=") ||
             setting.starts_with("LC_CTYPE=");
    };
    if (std::none_of(options.environment.begin(), options.environment.end(), namesALocale)) {
      unsetenv("LANG");
      unsetenv("LC_CTYPE");
      setenv("LC_ALL", "C", 1);
    }
    for (const std::string& setting : options.environment) putenv(strdup(setting.c_str()));
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const int fd : options.closed) close(fd);
    // Only the standard descriptors then, so that the limit counts what brellnx opens.
    if (options.openFilesLimit >= 0) {
      for (int fd = 3; fd < 1024; ++fd) close(fd);
      const rlimit limit = {static_cast<rlim_t>(options.openFilesLimit),
                            static_cast<rlim_t>(options.openFilesLimit)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }

  if (options.whileRunning) options.whileRunning(pid);
  ProgramResult result;
  const int status = waitWithDeadline(pid, options.deadlineSeconds, result.killedAtDeadline);
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  if (options.output < 0) result.out = readFile(outPath);
  if (options.error < 0) result.err = readFile(errPath);
  return result;
}

namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the call that /proc/PID/syscall shows (its number, then its arguments in hex, or
// "running") has as first argument a descriptor on `file`.
bool callIsOn(const std::string& proc, const std::string& call, const struct stat& file) {
  std::istringstream fields(call);
  std::string number, first;
  if (!(fields >> number >> first)) return false;
  const unsigned long long fd = std::strtoull(first.c_str(), nullptr, 16);
  struct stat target;
  const std::string link = proc + "/fd/" + std::to_string(fd);
  return fd <= INT_MAX && stat(link.c_str(), &target) == 0 && sameFile(target, file);
}

}  // namespace

void waitUntilBlockedOn(pid_t pid, int fd) {
  const std::string proc = "/proc/" + std::to_string(pid);
  struct stat file;
  for (int tries = 0; tries < 500 && fstat(fd, &file) == 0; ++tries) {
    std::ifstream in(proc + "/syscall");
    std::string call;
    if (!std::getline(in, call)) break;  // the system does not tell
    if (callIsOn(proc, call, file)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // nothing tells: a while
}

std::size_t fillPipe(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  std::size_t filler = 0;
  const std::string chunk(4096, 'F');
  for (std::size_t before = 1; filler != before;) {
    before = filler;
    for (ssize_t took; (took = write(fd, chunk.data(), chunk.size())) > 0;) filler += took;
    while (write(fd, "F", 1) == 1) ++filler;
    // A pause in which a terminal may move what it holds on: full only if nothing more goes in.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  fcntl(fd, F_SETFL, flags);
  return filler;
}

std::vector<std::string> openRunFiles(pid_t pid) {
  std::vector<std::string> names;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code unreadable;
    const std::string name = fs::read_symlink(fd.path(), unreadable).filename().string();
    if (name.starts_with("brellnx.") || name.starts_with("scores.")) names.push_back(name);
  }
  return names;
}

}  // namespace brellnx::test
