// The standard streams at the start of a process: one that was closed is opened on the null
// device, so that the next file opened does not take its place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/standard_streams.h"

namespace brellnx::test {
namespace {

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_rdev == b.st_rdev;
}

// In a child that was started with `closed` closed: what is wrong after the call, or "".
std::string whatIsWrongAfterTheCall(const std::vector<int>& closed) {
  struct stat before[3], null;
  for (int fd = 0; fd < 3; ++fd) fstat(fd, &before[fd]);
  for (const int fd : closed) close(fd);
  openClosedStandardStreams();
  if (stat(kNullDevice, &null) != 0) return "no null device";
  for (int fd = 0; fd < 3; ++fd) {
    struct stat now;
    if (fstat(fd, &now) != 0) return "descriptor " + std::to_string(fd) + " is closed";
    const bool wasClosed = std::find(closed.begin(), closed.end(), fd) != closed.end();
    if (!sameFile(now, wasClosed ? null : before[fd])) {
      return "descriptor " + std::to_string(fd) + " is not the file it should be";
    }
  }
  for (const int fd : closed) {
    char byte;
    if (fd == STDIN_FILENO ? read(fd, &byte, 1) != 0 : write(fd, "x", 1) != 1) {
      return "descriptor " + std::to_string(fd) + " does not act as the null device";
    }
  }
  const int next = open(kNullDevice, O_RDONLY | O_CLOEXEC);
  if (next <= STDERR_FILENO) return "a new file took descriptor " + std::to_string(next);
  return "";
}

TEST(StandardStreams, TheClosedOnesAreOpenedOnTheNullDeviceAndTheOthersLeftAsTheyAre) {
  const std::vector<std::vector<int>> cases = {{0, 1, 2}, {2}, {1}, {0}, {0, 2}, {}};
  for (const auto& closed : cases) {
    std::string label = "closed:";
    for (const int fd : closed) label += " " + std::to_string(fd);
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(report[0]);
      const std::string wrong = whatIsWrongAfterTheCall(closed);
      _exit(write(report[1], wrong.data(), wrong.size()) < 0 ? 2 : 0);
    }
    close(report[1]);
    std::string wrong;
    char chunk[256];
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) wrong.append(chunk, n);
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;
    EXPECT_EQ(wrong, "") << label;
  }
}

}  // namespace
}  // namespace brellnx::test
