#include "platform/posix/stops_posix.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/posix/terminal_posix.h"
#include "run/text_screen.h"

namespace brellnx::test {
namespace {

// A terminal that a handler writes to, as the write call sees it: what it was given, on
// which descriptor, and how many calls it took.
struct TerminalSeen {
  int fd = -1;
  std::string bytes;
  int calls = 0;
};
TerminalSeen seen;

// One byte a call.
ssize_t takesOneByte(int fd, const void* bytes, std::size_t) {
  ++seen.calls;
  seen.fd = fd;
  seen.bytes += *static_cast<const char*>(bytes);
  return 1;
}

// Every other call is interrupted by a signal before it takes anything.
ssize_t interruptedEveryOtherCall(int fd, const void* bytes, std::size_t size) {
  if (++seen.calls % 2 == 1) {
    errno = EINTR;
    return -1;
  }
  seen.fd = fd;
  seen.bytes.append(static_cast<const char*>(bytes), size);
  return static_cast<ssize_t>(size);
}

// Takes nothing and says nothing; after many calls it fails, so that a writer that never gives
// up shows as many calls rather than as a test that never ends.
ssize_t takesNothing(int fd, const void*, std::size_t) {
  seen.fd = fd;
  if (++seen.calls > 100) {
    errno = EIO;
    return -1;
  }
  return 0;
}

// The terminal as the handlers know it while a test lasts, and as no terminal afterwards.
class NotedTerminal {
 public:
  NotedTerminal(int fd, std::string_view resume) {
    noteControlTerminal(fd);
    noteResumeBytes(resume);
    seen = {};
  }
  ~NotedTerminal() {
    noteResumeBytes("");
    noteControlTerminal(-1);
  }
  NotedTerminal(const NotedTerminal&) = delete;
  NotedTerminal& operator=(const NotedTerminal&) = delete;
};

constexpr char kRestore[] = "\x1b[0m\x1b[?25h";

// Ctrl-Z or Ctrl-\ while the run has the terminal set up (cursor hidden, colours set): the
// whole restore goes out however the terminal takes it, on whichever descriptor the terminal
// is, standard input's 0 too; a terminal that takes nothing ends the attempt at once.
TEST(HandlerRestore, GivesTheWholeSequenceBackOrStopsWhenTheTerminalTakesNothing) {
  const struct {
    const char* label;
    HandlerWrite write;
    std::string given;
    int mostCalls;
  } cases[] = {
      {"one byte a call", takesOneByte, kRestore, sizeof kRestore - 1},
      {"interrupted every other call", interruptedEveryOtherCall, kRestore, 4},
      {"the terminal takes nothing", takesNothing, "", 1},
  };
  for (const int fd : {0, 7}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.label) + " on descriptor " + std::to_string(fd));
      const NotedTerminal terminal(fd, "\x1b[?25l\x1b[97;40m");
      giveTerminalBack(c.write);
      EXPECT_EQ(seen.bytes, c.given);
      EXPECT_EQ(seen.fd, fd);
      EXPECT_LE(seen.calls, c.mostCalls);
    }
  }
}

// Once the run has finished its screen, the terminal is as the run found it: a Ctrl-Z then
// writes nothing to it.
TEST(HandlerRestore, AfterTheRunGaveTheTerminalBackNothingIsWritten) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
  const NotedTerminal noted(ends[1], "");
  {
    const auto terminal = openTerminalOn(ends[1], true, ends[1]);
    TextScreen screen(*terminal);
    screen.clear();
    screen.setColours({kBrightWhite, kBlack});
    screen.placeCursor(2, 26);
    screen.writeText("Brellonix");
    screen.endLine();
    giveTerminalBack(takesOneByte);
    EXPECT_EQ(seen.bytes, kRestore) << "while the screen has the terminal";
    seen = {};
    screen.finish();
    giveTerminalBack(takesOneByte);
    EXPECT_EQ(seen.bytes, "") << "with the screen finished and the terminal still open";
    EXPECT_EQ(seen.calls, 0);
  }
  seen = {};
  giveTerminalBack(takesOneByte);
  EXPECT_EQ(seen.bytes, "") << "with the terminal closed";
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace brellnx::test
