// What a run and --check say is true of what they name, over the real binary: the process that
// a run waits for is one that holds the lock now, a device gets no word of what it holds, a
// path is spelled alike wherever it stands and can be pasted into a shell, and the items of
// brellnx.cfg are counted as the reader reads them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

const std::string kItemsNeeded =
    "; five are needed: the board's name, a spare item, the MONO screen's path, the ANSI "
    "screen's path and the \"Scores from\" text\n";

std::string configOf(const std::string& monoPath) {
  return "Board\r\nspare\r\n" + monoPath + "\r\nscores.ans\r\nfrom\r\n";
}

// A directory's lock, taken by a process that then ends, while the child that it started goes
// on holding the directory open, as `exec 9<DIR; flock 9; sleep 40 & exit` leaves it. The
// child ends when this is dropped.
class LockOfAnEndedProcess {
 public:
  explicit LockOfAnEndedProcess(const fs::path& dir) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("no pipe");
    const pid_t taker = fork();
    if (taker == 0) {
      const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
      if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
      const pid_t child = fork();
      if (child == 0) {
        sleep(40);  // ended by the test long before
        _exit(0);
      }
      _exit(write(pipeFds[1], &child, sizeof child) == sizeof child ? 0 : 1);
    }
    close(pipeFds[1]);
    int status = 0;
    waitpid(taker, &status, 0);
    const bool told = read(pipeFds[0], &child_, sizeof child_) == sizeof child_;
    close(pipeFds[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !told) {
      throw std::runtime_error("cannot lock " + dir.string());
    }
  }
  ~LockOfAnEndedProcess() { end(); }
  LockOfAnEndedProcess(const LockOfAnEndedProcess&) = delete;
  LockOfAnEndedProcess& operator=(const LockOfAnEndedProcess&) = delete;

  pid_t child() const { return child_; }

 private:
  // Ends the child, and so lets the lock go; it is not this process's child to wait for.
  void end() {
    if (child_ > 0) kill(child_, SIGKILL);
    child_ = 0;
  }

  pid_t child_ = 0;
};

// Waits until the file at `path` holds `text`, for at most 20 seconds.
bool waitForText(const fs::path& path, const std::string& text) {
  const auto deadline = steady_clock::now() + std::chrono::seconds(20);
  while (!fs::exists(path) || readFile(path).find(text) == std::string::npos) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
  }
  return true;
}

struct WordsSetup {
  ScopedTempDir dir;
  ProgramOptions options;
  std::string expected;             // what standard error holds, or starts with
  std::shared_ptr<void> keptAlive;  // what holds the lock while the run waits
  ScopedTempDir capture;            // for standard error, read while the run waits
  bool skipped = false;
  std::string why;

  // False, with the target's reason noted, where the target lacks `feature`.
  bool needs(Feature feature) {
    why = target().lacks(feature);
    skipped = !why.empty();
    return !skipped;
  }
};

struct WordsRow {
  const char* name;
  std::function<void(WordsSetup&)> arrange;
  int status;
  bool alsoCheck;  // --check says the same, with the same status
  // Where the end of standard error is the system's own (a name that Windows refuses to open,
  // Linux to create): a text that the one line after `expected` holds.
  const char* lastLineHolds;
};
void PrintTo(const WordsRow& row, std::ostream* out) { *out << row.name; }

// Standard error in a file, so that the row can read what the run says while it waits, and
// let the lock go once it has said so.
void letGoOnceItWaits(WordsSetup& s) {
  const fs::path err = s.capture / "err";
  s.options.error = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  s.options.deadlineSeconds = 20;
  s.options.whileRunning = [err, &s](pid_t) {
    EXPECT_TRUE(waitForText(err, "waiting")) << readFile(err);
    s.keptAlive.reset();
  };
}

std::string waitingFor(const WordsSetup& s, const std::string& holder) {
  return withRunDirectory("brellnx: waiting for the run in progress in {dir}" + holder +
                              " to end, for at most 30 "
                              "seconds\n",
                          s.dir.path());
}

const WordsRow kRows[] = {
    {.name = "TheWaitNamesTheLiveChildThatHoldsTheLockOfAnEndedProcess",
     .arrange =
         [](WordsSetup& s) {
           if (!s.needs(Feature::kLiveLockHolders)) return;
           copyFixture("empty", s.dir);
           auto held = std::make_shared<LockOfAnEndedProcess>(s.dir.path());
           s.expected = waitingFor(s, " (process " + std::to_string(held->child()) + ")");
           s.keptAlive = held;
           letGoOnceItWaits(s);
         },
     .status = 0,
     .alsoCheck = false,
     .lastLineHolds = ""},
    {.name = "TheWaitNamesNoHolderThatCannotBeLookedAt",
     .arrange =
         [](WordsSetup& s) {
           if (!s.needs(Feature::kOrdinaryUser)) return;
           if (geteuid() != 0) {
             s.skipped = true;
             s.why =
                 "only root can run brellnx as another user, one that may not look at the "
                 "tests' processes";
             return;
           }
           copyFixture("empty", s.dir);
           chmod(s.dir.path().c_str(), 0777);
           s.options.asOrdinaryUser = true;
           s.keptAlive = target().holdRunLock(s.dir.path().string());
           s.expected = waitingFor(s, "");
           letGoOnceItWaits(s);
         },
     .status = 0,
     .alsoCheck = false,
     .lastLineHolds = ""},
    {.name = "ADeviceGetsNoWordOfWhatItHolds",
     .arrange =
         [](WordsSetup& s) {
           if (!s.needs(Feature::kFullDevice)) return;
           copyFixture("empty", s.dir);
           writeFile(s.dir / "brellnx.cfg", configOf("/dev/full"));
           s.expected =
               "brellnx: cannot write '/dev/full': " + target().reason(SystemFailure::kDiskFull) +
               "\n";
         },
     .status = 1,
     .alsoCheck = false,
     .lastLineHolds = ""},
    {.name = "AQuoteInAPathIsWrittenAsAShellNeedsIt",
     .arrange =
         [](WordsSetup& s) {
           copyFixture("empty", s.dir);
           writeFile(s.dir / "brellnx.cfg", configOf("it's/m.txt"));
           s.expected = "brellnx: cannot create 'it'\\''s/m.txt': " +
                        target().reason(SystemFailure::kNoSuchDirectory) +
                        " (there is no directory 'it'\\''s')\n";
         },
     .status = 1,
     .alsoCheck = true,
     .lastLineHolds = ""},
    // The quote runs past its line, so that item 3 holds a line end: the warning spells the
    // path as the failure does, in a UTF-8 locale where data would show glyphs.
    {.name = "APathIsSpelledAlikeInAWarningAndInTheFailureAfterIt",
     .arrange =
         [](WordsSetup& s) {
           copyFixture("empty", s.dir);
           writeFile(s.dir / "brellnx.cfg", configOf("\"new\r\nline/m.txt\""));
           s.options.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
           s.expected =
               "brellnx: warning: brellnx.cfg: item 3's double quote on line 3 is not closed on "
               "that line but on line 4, so item 3 is read as 'new^M^Jline/m.txt', the lines "
               "between included; close the quote on the line where it opens\n"
               "brellnx: cannot ";
         },
     .status = 1,
     .alsoCheck = true,
     .lastLineHolds = " 'new^M^Jline/m.txt'"},
    {.name = "InvalidUtf8InAPathShowsAsEscapesInAUtf8Locale",
     .arrange =
         [](WordsSetup& s) {
           if (!s.needs(Feature::kLocaleCharacterSet)) return;
           copyFixture("empty", s.dir);
           writeFile(s.dir / "brellnx.cfg", configOf("m\x9Bn\xFF/x.txt"));
           s.options.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
           s.expected = "brellnx: cannot create 'mM-^[nM-^?/x.txt': " +
                        target().reason(SystemFailure::kNoSuchDirectory) +
                        " (there is no directory 'mM-^[nM-^?')\n";
         },
     .status = 1,
     .alsoCheck = true,
     .lastLineHolds = ""},
    {.name = "BytesAboveAsciiInAPathShowAsEscapesInTheCLocale",
     .arrange =
         [](WordsSetup& s) {
           if (!s.needs(Feature::kLocaleCharacterSet)) return;
           copyFixture("empty", s.dir);
           writeFile(s.dir / "brellnx.cfg", configOf("caf\xC3\xA9/x.txt"));
           s.options.environment = {"LANG=C", "LC_ALL=C"};
           s.expected = "brellnx: cannot create 'cafM-CM-)/x.txt': " +
                        target().reason(SystemFailure::kNoSuchDirectory) +
                        " (there is no directory 'cafM-CM-)')\n";
         },
     .status = 1,
     .alsoCheck = true,
     .lastLineHolds = ""},
    {.name = "ALineOfBlanksIsOneEmptyItem",
     .arrange =
         [](WordsSetup& s) {
           copyFixture("empty", s.dir);
           writeFile(s.dir / "brellnx.cfg", " \t  \r\n");
           s.expected = "brellnx: brellnx.cfg holds 1 item, an empty one" + kItemsNeeded;
         },
     .status = 1,
     .alsoCheck = true,
     .lastLineHolds = ""},
    {.name = "AHundredItemsAreCountedAsSuch",
     .arrange =
         [](WordsSetup& s) {
           copyFixture("empty", s.dir);
           std::string items = configOf("scores.txt");
           for (int item = 6; item <= 100; ++item) items += "x" + std::to_string(item) + ",";
           writeFile(s.dir / "brellnx.cfg", items);
           s.expected =
               "brellnx: warning: brellnx.cfg: it holds 100 items, not five: a sixth item, 'x6', "
               "and more after it, none of which is used; keep the file to its five items, one "
               "to a line, and put an item that holds a comma in double quotes\n";
         },
     .status = 0,
     .alsoCheck = true,
     .lastLineHolds = ""},
};

// `text`, whose lines end in "\n", as the target ends the lines of standard error.
std::string withLineEnds(const std::string& text) {
  std::string lines;
  for (const char c : text) lines += c == '\n' ? target().lineEnd() : std::string(1, c);
  return lines;
}

class TrueWords : public testing::TestWithParam<WordsRow> {};

TEST_P(TrueWords, SayOnlyWhatHolds) {
  const WordsRow& row = GetParam();
  for (const bool checking : {false, true}) {
    if (checking && !row.alsoCheck) break;
    WordsSetup s;
    row.arrange(s);
    if (s.skipped) GTEST_SKIP() << s.why;
    if (checking) s.options.arguments = {"--check"};
    const auto before = directoryContents(s.dir.path());
    ProgramResult result = runProgram(s.dir.path(), s.options);
    if (s.options.error >= 0) {
      close(s.options.error);
      result.err = readFile(s.capture / "err");
    }
    const std::string how = checking ? "--check" : "the run";
    EXPECT_FALSE(result.killedAtDeadline) << how;
    EXPECT_EQ(result.exitStatus, row.status) << how << ": " << result.err;
    const std::string expected = withLineEnds(s.expected);
    if (*row.lastLineHolds != '\0') {
      EXPECT_EQ(result.err.substr(0, expected.size()), expected) << how;
      const std::string last = result.err.substr(std::min(expected.size(), result.err.size()));
      EXPECT_NE(last.find(row.lastLineHolds), std::string::npos) << how << ": " << last;
      EXPECT_EQ(last.find(target().lineEnd()) + target().lineEnd().size(), last.size())
          << how << ": not one line: " << last;
    } else {
      EXPECT_EQ(result.err, expected) << how;
    }
    if (row.status != 0) {
      EXPECT_EQ(directoryContents(s.dir.path()), before) << how << " wrote something";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TrueWords, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<WordsRow>& row) {
                           return std::string(row.param.name);
                         });

// The quoted path of a failure line, given to a shell as it stands, is the path itself.
TEST(TrueWords, AQuotedPathPastedIntoAShellIsThePath) {
  ScopedTempDir dir;
  copyFixture("empty", dir);
  const std::string path = "it's a 'quoted' name/m.txt";
  writeFile(dir / "brellnx.cfg", configOf(path));
  const ProgramResult result = runProgram(dir.path());
  const std::string prefix = "brellnx: cannot create ";
  ASSERT_EQ(result.err.rfind(prefix, 0), 0u) << result.err;
  const std::size_t end = result.err.find("': ", prefix.size()) + 1;
  const std::string quoted = result.err.substr(prefix.size(), end - prefix.size());
  writeFile(dir / "paste.sh", "printf %s " + quoted + " > pasted\n");
  ASSERT_EQ(std::system(("cd " + shellQuote(dir.path().string()) + " && sh paste.sh").c_str()), 0);
  EXPECT_EQ(readFile(dir / "pasted"), path) << quoted;
}

}  // namespace
}  // namespace brellnx::test
