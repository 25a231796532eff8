#include "platform/posix/terminal_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "run/console.h"
#include "run/text_screen.h"

namespace brellnx::test {
namespace {

// A socket pair that keeps every write apart: each write arrives as one message.
class WriteRecorder {
 public:
  WriteRecorder() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends_), 0); }
  ~WriteRecorder() {
    close(ends_[0]);
    close(ends_[1]);
  }
  WriteRecorder(const WriteRecorder&) = delete;
  WriteRecorder& operator=(const WriteRecorder&) = delete;

  int fd() const { return ends_[1]; }

  // Every write so far, in order.
  std::vector<std::string> writes() {
    std::vector<std::string> all;
    char message[4096];
    for (ssize_t n; (n = recv(ends_[0], message, sizeof message, MSG_DONTWAIT)) >= 0;) {
      all.emplace_back(message, n);
    }
    return all;
  }

 private:
  int ends_[2] = {-1, -1};
};

// Two texts drawn as the console draws them, then the end of the run.
void drawTwoTexts(Terminal& terminal) {
  TextScreen screen(terminal);
  screen.clear();
  for (const auto& [row, text] : {std::pair{2, "Brellonix"}, {10, "Generating MONO Screen."}}) {
    screen.setColours({kBrightWhite, kBlack});
    screen.placeCursor(row, 26);
    screen.writeText(text);
    screen.endLine();
  }
  screen.finish();
}

TEST(PosixTerminal, EachTextGoesOutInOneWriteWithTheSequencesBeforeIt) {
  WriteRecorder output;
  drawTwoTexts(*openTerminalOn(output.fd(), true, output.fd()));
  const std::vector<std::string> expected = {
      "\x1b[?25l\x1b[37;40m\x1b[2J\x1b[H\x1b[97;40m\x1b[2;26H\x1b[2;26HBrellonix",
      "\x1b[3;1H\x1b[97;40m\x1b[10;26H\x1b[10;26HGenerating MONO Screen.",
      "\x1b[11;1H\x1b[11;1H\x1b[0m\x1b[?25h",
  };
  EXPECT_EQ(output.writes(), expected);
}

TEST(PosixTerminal, RedirectedEachTextAndItsLineEndGoInOneWrite) {
  WriteRecorder output;
  WriteRecorder control;
  drawTwoTexts(*openTerminalOn(output.fd(), false, control.fd()));
  const std::vector<std::string> texts = {"Brellonix\r\n", "Generating MONO Screen.\r\n"};
  EXPECT_EQ(output.writes(), texts);
  const std::vector<std::string> sequences = {
      "\x1b[?25l\x1b[37;40m\x1b[2J\x1b[H\x1b[97;40m\x1b[2;26H\x1b[2;26H",
      "\x1b[3;1H\x1b[97;40m\x1b[10;26H\x1b[10;26H",
      "\x1b[11;1H\x1b[11;1H\x1b[0m\x1b[?25h",
  };
  EXPECT_EQ(control.writes(), sequences);
}

TEST(PosixTerminal, RedirectedWithoutATerminalOnlyTheTextsAreWritten) {
  WriteRecorder output;
  drawTwoTexts(*openTerminalOn(output.fd(), false, -1));
  const std::vector<std::string> texts = {"Brellonix\r\n", "Generating MONO Screen.\r\n"};
  EXPECT_EQ(output.writes(), texts);
}

// A pseudo-terminal that reports `rows` by `columns`; -1 when none can be had here.
int terminalOfSize(unsigned short rows, unsigned short columns) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const winsize size = {rows, columns, 0, 0};
  ioctl(master, TIOCSWINSZ, &size);
  return master;
}

// What the terminal says of its size, and what a size of its own makes of the banner: a pty
// that reports no size (0 by 0, as a serial line may), or no columns or no rows, is the PC's
// 25 by 80; one column is too narrow for the banner, which fails at once.
TEST(PosixTerminal, TheSizeComesFromTheTerminalWithThePcsScreenWhereItSaysNone) {
  const struct {
    unsigned short rows, columns;
    int shownRows, shownColumns;
    bool bannerFits;
  } cases[] = {{0, 0, 25, 80, true},
               {30, 0, 25, 80, true},
               {0, 100, 25, 80, true},
               {30, 100, 30, 100, true},
               {25, 1, 25, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " by " + std::to_string(c.columns));
    const int master = terminalOfSize(c.rows, c.columns);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminal here";
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    {
      const auto terminal = openTerminalOn(slave, true, slave);
      const ScreenSize size = terminal->size();
      EXPECT_EQ(size.rows, c.shownRows);
      EXPECT_EQ(size.columns, c.shownColumns);
      TextScreen screen(*terminal);
      if (c.bannerFits) {
        EXPECT_NO_THROW(showBanner(screen));
      } else {
        EXPECT_THROW(showBanner(screen), RunError);
      }
      screen.finish();
    }
    close(slave);
    close(master);
  }
}

}  // namespace
}  // namespace brellnx::test
