// The real binary in a temporary directory, as a sysop or a scheduler runs it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/program.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

TEST(EndToEnd, AccessRefusedIsReported) {
  if (const std::string why = whyNoOrdinaryUser(); !why.empty()) GTEST_SKIP() << why;
  ScopedTempDir dir;
  copyFixture("full", dir);
  chmod(dir.path().c_str(), 0777);
  chmod((dir / "brellnx.cfg").c_str(), 0);
  ProgramOptions options;
  options.asOrdinaryUser = true;
  const ProgramResult result = runProgram(dir.path(), options);
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.err, "brellnx: cannot open 'brellnx.cfg': Permission denied\n");
}

TEST(EndToEnd, WritesBothScreensByteForByte) {
  for (const std::string fixture : {"full", "empty", "long-name"}) {
    ScopedTempDir dir;
    copyFixture(fixture, dir);
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0) << fixture << ": " << result.err;
    EXPECT_EQ(result.err, "") << fixture;
    for (const char* file : {"brellnx.cfg", "brellnx.dat", "scores.txt", "scores.ans"}) {
      EXPECT_EQ(readFile(dir / file), readFile(goldenFixture(fixture) / file))
          << fixture << ": " << file;
    }
  }
}

const char kBanner[] =
    "Brellonix   (v 1.0)    08-23-93\r\n"
    "By:  Tarnel Soft     (555) 555-0142 BBS\r\n"
    "Keep your callers up to date\r\n"
    " with the latest scores.\r\n"
    "Questions or ideas? Call the board above.\r\n"
    "Thanks!\r\n";

TEST(EndToEnd, RedirectedOutputHoldsTheConsoleTextsAsPlainLines) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.out, std::string(kBanner) +
                            "Generating MONO Screen.\r\n"
                            "Generating ANSI Screen.\r\n");
}

// A screen path of /dev/stdout in a pipeline previews that screen: a pipe has no length, so
// it is written without the cut that a regular file gets first.
TEST(EndToEnd, AScreenPathOfStandardOutputWritesIntoAPipe) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("/dev/stdout", "scores.ans"));
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  ProgramOptions options;
  options.output = pipeEnds[1];
  const ProgramResult result = runProgram(dir.path(), options);
  close(pipeEnds[1]);
  std::string out;
  char block[4096];
  for (ssize_t got; (got = read(pipeEnds[0], block, sizeof block)) > 0;) out.append(block, got);
  close(pipeEnds[0]);
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(out, std::string(kBanner) + "Generating MONO Screen.\r\n" +
                     readFile(goldenFixture("full") / "scores.txt") +
                     "Generating ANSI Screen.\r\n");
  EXPECT_EQ(readFile(dir / "scores.ans"), readFile(goldenFixture("full") / "scores.ans"));
}

// brellnx > preview.txt with the MONO screen's path naming that same file, as /dev/stdout or
// by its own name: the screen goes through standard output's own open file, after the
// banner lines and in order with the messages, with no second opening and no cut.
TEST(EndToEnd, AScreenPathOfStandardOutputsOwnFileFollowsTheBannerLines) {
  for (const std::string mono : {"/dev/stdout", "/dev/fd/1", "preview.txt"}) {
    SCOPED_TRACE(mono);
    ScopedTempDir dir;
    copyFixture("full", dir);
    writeFile(dir / "brellnx.cfg", configWith(mono, "scores.ans"));
    writeFile(dir / "preview.txt", std::string(5000, 'o'));  // an older, longer preview
    ProgramOptions options;
    options.output = open((dir / "preview.txt").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(options.output, 0);
    const ProgramResult result = runProgram(dir.path(), options);
    close(options.output);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(readFile(dir / "preview.txt"), std::string(kBanner) + "Generating MONO Screen.\r\n" +
                                                 readFile(goldenFixture("full") / "scores.txt") +
                                                 "Generating ANSI Screen.\r\n");
    EXPECT_EQ(readFile(dir / "scores.ans"), readFile(goldenFixture("full") / "scores.ans"));
  }
}

TEST(EndToEnd, TheSamePathForBothScreensHoldsTheAnsiScreen) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("same", "same"));
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(readFile(dir / "same"), readFile(goldenFixture("full") / "scores.ans"));
}

}  // namespace
}  // namespace brellnx::test
