#include "platform/posix/terminal_posix.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace brellnx {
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

}  // namespace
}  // namespace brellnx
