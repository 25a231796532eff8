#include "support/faulty_mount.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/temp_dir.h"

namespace brellnx::test {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

namespace {

const char* faultName(FaultyMount::Fault fault) {
  switch (fault) {
    case FaultyMount::Fault::kFlushFails:
      return "flush-fails";
    case FaultyMount::Fault::kShortWrites:
      return "short-writes";
    case FaultyMount::Fault::kStalledReads:
      return "stalled-reads";
    case FaultyMount::Fault::kDeafStalledReads:
      return "deaf-stalled-reads";
    case FaultyMount::Fault::kRoomFor1K:
      return "room-for-1k";
    case FaultyMount::Fault::kZeroWrites:
      return "zero-writes";
    case FaultyMount::Fault::kCutsFail:
      return "cuts-fail";
    case FaultyMount::Fault::kFailingListings:
      return "failing-listings";
    case FaultyMount::Fault::kMirror:
      return "mirror";
    case FaultyMount::Fault::kFatNames:
      return "fat-names";
    case FaultyMount::Fault::kStalledWrites:
      return "stalled-writes";
    case FaultyMount::Fault::kSlowFailingFlush:
      return "stalled-failing-flushes";
  }
  return "";
}

// Everything that `fd` holds now, without waiting.
std::string readWhatIsThere(int fd) {
  std::string text;
  char chunk[1024];
  pollfd ready = {fd, POLLIN, 0};
  while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

}  // namespace

FaultyMount::FaultyMount(Fault fault, const fs::path& backing, const fs::path& mountpoint)
    : mountpoint_(mountpoint) {
  fs::create_directories(backing);
  fs::create_directories(mountpoint);
  whyNot_ = mount(fault, backing);
}

std::string FaultyMount::mount(Fault fault, const fs::path& backing) {
  const std::string server = BRELLNX_FAULTY_FUSE;
  if (!fs::exists(server)) {
    const fs::path missing = server + ".missing";
    return fs::exists(missing) ? readFile(missing)
                               : "the FUSE file system " + server + " is missing";
  }
  const int device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (device < 0) return std::string("cannot open /dev/fuse: ") + strerror(errno);
  close(device);

  int channel[2], errors[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return strerror(errno);
  if (pipe2(errors, O_CLOEXEC) != 0) {
    close(channel[0]);
    close(channel[1]);
    return strerror(errno);
  }
  server_ = fork();
  if (server_ == 0) {
    // In a session of its own, so that a Ctrl-C meant for the tests leaves it be: only the end
    // of its input ends it.
    setsid();
    dup2(channel[1], STDIN_FILENO);
    dup2(channel[1], STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    execl(server.c_str(), server.c_str(), faultName(fault), backing.c_str(), mountpoint_.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(channel[1]);
  close(errors[1]);
  channel_ = channel[0];
  std::string why;
  if (server_ < 0) {
    why = std::string("cannot start the FUSE file system: ") + strerror(errno);
  } else if (const std::string heard = nextLine(10); heard != "mounted") {
    int status = 0;
    if (heard.empty()) kill(server_, SIGKILL);
    waitpid(server_, &status, 0);
    server_ = -1;
    const std::string said = readWhatIsThere(errors[0]);
    why = "cannot mount a FUSE file system here: " +
          (said.empty() ? "it ended with status " + std::to_string(WEXITSTATUS(status)) : said);
  }
  // What it says on standard error from now on goes nowhere.
  close(errors[0]);
  return why;
}

FaultyMount::~FaultyMount() {
  if (server_ > 0) {
    // The end of its input releases every read it holds, unmounts and ends it.
    shutdown(channel_, SHUT_WR);
    const auto deadline = steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(server_, nullptr, WNOHANG) == 0) {
      if (steady_clock::now() > deadline) {
        // Its own end aborts the connection: a call on the mount then fails, and waits no more.
        kill(server_, SIGKILL);
        waitpid(server_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // between looks
    }
    unmount();
  }
  if (channel_ >= 0) close(channel_);
}

// Whatever the server managed: a mount whose server has gone is still there until unmounted.
void FaultyMount::unmount() {
  if (umount2(mountpoint_.c_str(), MNT_DETACH) == 0 || errno == EINVAL || errno == ENOENT) return;
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("fusermount3", "fusermount3", "-u", "-z", "-q", mountpoint_.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
}

std::string FaultyMount::nextLine(double seconds) {
  const auto deadline = steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    if (const std::size_t end = heard_.find('\n'); end != std::string::npos) {
      const std::string line = heard_.substr(0, end);
      heard_.erase(0, end + 1);
      return line;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
    pollfd ready = {channel_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) return "";
    char chunk[256];
    const ssize_t n = read(channel_, chunk, sizeof chunk);
    if (n <= 0) return "";
    heard_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool FaultyMount::waitUntilAReadStalls(double seconds) { return nextLine(seconds) == "stalled"; }

void FaultyMount::release() {
  static const char kRelease[] = "release\n";
  send(channel_, kRelease, sizeof kRelease - 1, MSG_NOSIGNAL);
}

}  // namespace brellnx::test
