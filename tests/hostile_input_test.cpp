// Inputs no operator would write, run to the end over the real binary on every target: each
// one completes or fails cleanly, with its one line, and never crashes. Their memory use is
// measured by bench/peak_memory.sh, not here.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// Items 2 to 5 of a configuration: the spare item, the MONO path, the ANSI path and the last text.
// Each row puts its own item 1 in front, so the screens land in scores.txt and scores.ans, where
// the test looks.
const std::string kRest = "spare\r\nscores.txt\r\nscores.ans\r\nWeek 14\r\n";
// One complete game in four lines, a team and then its score, twice; it draws no warning of its
// own.
const std::string kData = "Lions\r\n21\r\nTigers\r\n14\r\n";
// The longest item or line that is accepted. The expected messages spell the number out, so a
// change here must be made in them too.
const std::size_t kLimit = 32766;

// Writes `count` copies of `chunk` into the FIFO at `path`, then `tail`.
void stream(const fs::path& path, const std::string& chunk, std::size_t count,
            const std::string& tail) {
  // Opening a FIFO for writing waits until something opens it for reading, so this must run while
  // the program does, not before it starts.
  const int fd = open(path.c_str(), O_WRONLY);
  for (std::size_t i = 0; i < count; ++i) {
    // A failed or short write ends the loop early, so a program that stops reading does not leave
    // the rest of the copies to be tried.
    if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) break;
  }
  if (write(fd, tail.data(), tail.size()) < 0) {
    // The program stopped reading first; its result says why.
  }
  // Closing the only writing end is what gives the reader its end of file.
  close(fd);
}

std::string manyLines(std::size_t count) {
  std::string lines;
  for (std::size_t i = 0; i < count; ++i) lines += "Team " + std::to_string(i) + "\r\n";
  return lines;
}

std::string failure(const std::string& line) { return "brellnx: " + line + target().lineEnd(); }
std::string warning(const std::string& line) {
  return "brellnx: warning: " + line + target().lineEnd();
}

struct Hostile {
  const char* name;  // as a test's name
  std::function<void(const fs::path& dir, ProgramOptions&)> arrange;
  int status;
  // Compared whole, so several warnings must be joined in the order they are printed, and an empty
  // string demands silence.
  std::string err;        // all of standard error
  // Empty means that the run must leave no MONO screen at all.
  std::string monoStart;  // the MONO screen's first line, when it is written
  bool throughAFifo = false;
};

const std::vector<Hostile> kHostile = {
    {"AConfigurationItemOf1GbOfLineFeeds",
     [](const fs::path& dir, ProgramOptions& options) {
       mkfifo((dir / "brellnx.cfg").c_str(), 0600);
       writeFile(dir / "brellnx.dat", kData);
       // The path is captured by copy because the callback runs after arrange has returned. It
       // sends 1024 chunks of 1,048,576 line feeds, 1 GiB in all, without storing them on disk;
       // the item is still expected to read as just "Board".
       options.whileRunning = [dir](pid_t) {
         stream(dir / "brellnx.cfg", std::string(1 << 20, '\n'), 1024, "Board," + kRest);
       };
     },
     0, "", " Board  Presents the...", true},
    {"TenMillionNulBytesInAnItem",
     [](const fs::path& dir, ProgramOptions&) {
       // The NULs must vanish without counting towards the limit: ten million of them still leave
       // the five letters of "Board".
       writeFile(dir / "brellnx.cfg", "Bo" + std::string(10'000'000, '\0') + "ard\r\n" + kRest);
       writeFile(dir / "brellnx.dat", kData);
     },
     0, "", " Board  Presents the..."},
    {"ADataFileWithA10MbLine",
     [](const fs::path& dir, ProgramOptions&) {
       writeFile(dir / "brellnx.cfg", "Board\r\n" + kRest);
       writeFile(dir / "brellnx.dat", std::string(10'000'000, 'x') + "\r\n" + kData);
     },
     1, failure("brellnx.dat: a line is longer than 32766 characters"), ""},
    {"ADataFileOfOneMillionLines",
     [](const fs::path& dir, ProgramOptions&) {
       writeFile(dir / "brellnx.cfg", "Board\r\n" + kRest);
       writeFile(dir / "brellnx.dat", manyLines(1'000'000));
     },
     0,
     warning("brellnx.dat: line 2 holds a score of more than three characters, 'Team 1', which is "
             "cut; the lines have probably slipped by one (an empty line, or a team where a "
             "score belongs)") +
         warning("brellnx.dat: the file holds more than twelve games; the lines after line 48 "
                 "are not shown"),
     " Board  Presents the..."},
    {"ABoardNameAtTheLengthLimit",
     [](const fs::path& dir, ProgramOptions&) {
       writeFile(dir / "brellnx.cfg", std::string(kLimit, 'B') + "\r\n" + kRest);
       writeFile(dir / "brellnx.dat", kData);
     },
     0,
     warning("brellnx.cfg: item 1, the board's name, is 32766 characters long, so line 1 of the "
             "screens is wider than 80 columns and callers' terminals wrap it; keep it to 60 "
             "characters"),
     " " + std::string(kLimit, 'B') + "  Presents the..."},
    {"ABoardNameJustPastTheLengthLimit",
     [](const fs::path& dir, ProgramOptions&) {
       writeFile(dir / "brellnx.cfg", std::string(kLimit + 1, 'B') + "\r\n" + kRest);
       writeFile(dir / "brellnx.dat", kData);
     },
     1, failure("brellnx.cfg: an item is longer than 32766 characters"), ""},
    {"AQuotedItemJustPastTheLengthLimit",
     [](const fs::path& dir, ProgramOptions&) {
       // The line feeds alone would just fit, so the expected failure means that quote marks count
       // towards the length. Inside quotes line feeds count as well, unlike those ahead of the
       // item in the first row.
       writeFile(dir / "brellnx.cfg", "\"" + std::string(kLimit, '\n') + "\"\r\n" + kRest);
       writeFile(dir / "brellnx.dat", kData);
     },
     1, failure("brellnx.cfg: an item is longer than 32766 characters"), ""},
    // What follows item 5 is looked through within a limit of its own, and never fails a run.
    {"ASixthItemOf40Kb",
     [](const fs::path& dir, ProgramOptions&) {
       writeFile(dir / "brellnx.cfg", "Board\r\n" + kRest + std::string(40'000, 'x') + "\r\n");
       writeFile(dir / "brellnx.dat", kData);
     },
     0,
     warning("brellnx.cfg: it holds a sixth item, '" + std::string(24, 'x') +
             "...', so an unquoted comma has probably moved the items down one place; put an "
             "item that holds a comma in double quotes"),
     " Board  Presents the..."},
    {"AQuotedSixthItemOf40KbThatNeverCloses",
     [](const fs::path& dir, ProgramOptions&) {
       // The quote runs to the end of the file, and the warning shows the text without its opening
       // mark.
       writeFile(dir / "brellnx.cfg", "Board\r\n" + kRest + "\"" + std::string(40'000, 'x'));
       writeFile(dir / "brellnx.dat", kData);
     },
     0,
     warning("brellnx.cfg: it holds a sixth item, '" + std::string(24, 'x') +
             "...', so an unquoted comma has probably moved the items down one place; put an "
             "item that holds a comma in double quotes"),
     " Board  Presents the..."},
    {"FortyKbOfSpacesAfterItem5",
     [](const fs::path& dir, ProgramOptions&) {
       // The x is a sixth item too, but it lies beyond the distance searched, so no warning is
       // expected.
       writeFile(dir / "brellnx.cfg", "Board\r\n" + kRest + std::string(40'000, ' ') + "x");
       writeFile(dir / "brellnx.dat", kData);
     },
     0, "", " Board  Presents the..."},
    {"ATeamLineJustPastTheLengthLimit",
     [](const fs::path& dir, ProgramOptions&) {
       writeFile(dir / "brellnx.cfg", "Board\r\n" + kRest);
       writeFile(dir / "brellnx.dat", std::string(kLimit + 1, 'T') + "\r\n");
     },
     1, failure("brellnx.dat: a line is longer than 32766 characters"), ""},
};

// Found by googletest through the argument's namespace, so it must stay beside Hostile; without it
// a failure would print the row as raw bytes.
void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

class HostileInput : public testing::TestWithParam<Hostile> {};

TEST_P(HostileInput, CompletesOrFailsCleanly) {
  const Hostile& hostile = GetParam();
  if (hostile.throughAFifo) {
    BRELLNX_SKIP_UNLESS(Feature::kBlockingFifos);
  }
  ScopedTempDir dir;
  ProgramOptions options;
  hostile.arrange(dir.path(), options);
  const ProgramResult result = runProgram(dir.path(), options);
  // A crash ends the program by a signal, which is checked apart from the exit status.
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exitStatus, hostile.status);
  EXPECT_EQ(result.err, hostile.err);
  if (hostile.monoStart.empty()) {
    EXPECT_FALSE(fs::exists(dir / "scores.txt"));
  } else {
    const std::string mono = readFile(dir / "scores.txt");
    EXPECT_EQ(mono.substr(0, mono.find("\r\n")), hostile.monoStart);
    // The first line has 18 characters besides the board's name, so the size is 1098 plus the
    // name's length: 1103 for "Board", 33864 for the name of 32766. The number of games read does
    // not alter it.
    EXPECT_EQ(mono.size(), 1098 + hostile.monoStart.size() - 18);
  }
}

// Row names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HostileInput, testing::ValuesIn(kHostile),
                         [](const testing::TestParamInfo<Hostile>& row) { return row.param.name; });

}  // namespace
}  // namespace brellnx::test
