// The Windows commands that README.md gives, which the Windows archive's README.txt gives too
// (packaging/windows_zip.sh copies them there), read from README.md itself and run by the
// target's cmd. The batch file for a board's timed event moves the new screens over the old
// ones only after a run that succeeded, and otherwise ends with the run's status and leaves the
// old ones alone. The first run, from a fresh Windows with nothing on its PATH, writes the
// sample files' screens in their folder. The paths that they name (C:\BBS\scores,
// C:\BBS\brellnx\examples and C:\BBS\brellnx\brellnx.exe) are the only words a case changes: to
// a directory of the case's own (as Windows names it) and to the brellnx.exe under test, or to
// a stand-in for a run that a break ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// The paths that the commands name, each once in its block: the board's directory, the sample
// files' directory and the program.
const std::string kBoardDirectory = "C:\\BBS\\scores";
const std::string kSampleDirectory = "C:\\BBS\\brellnx\\examples";
const std::string kProgram = "C:\\BBS\\brellnx\\brellnx.exe";

// The lines between README.md's markers <!-- `name` begins --> and <!-- `name` ends -->,
// without the four spaces that make them a code block there, and with the CR LF line ends of
// a batch file.
std::string readmeCommands(const std::string& name) {
  std::ifstream readme(fs::path(BRELLNX_SOURCE_DIR) / "README.md");
  std::string text;
  bool inside = false;
  for (std::string line; std::getline(readme, line);) {
    if (line == "<!-- " + name + " begins -->") {
      inside = true;
    } else if (line == "<!-- " + name + " ends -->") {
      if (text.empty()) break;
      return text;
    } else if (inside && !line.empty()) {
      if (!line.starts_with("    ")) throw std::runtime_error("README.md: unindented: " + line);
      text += line.substr(4) + "\r\n";
    }
  }
  throw std::runtime_error("README.md has no " + name + " between its markers");
}

// Runs `commands` as a batch file in cmd, started in `dir`/start.
ProgramResult runInCmd(const ScopedTempDir& dir, const std::string& commands) {
  writeFile(dir / "commands.bat", commands);
  ProgramOptions options;
  options.program = target().commandInterpreter();
  options.program.push_back(target().nativePath(dir / "commands.bat"));
  return runProgram(dir / "start", options);
}

// The brellnx.exe under test, as cmd names it: command() ends with the program itself.
std::string programUnderTest() { return target().nativePath(target().command().back()); }

// `text` with the one place that holds `from` holding `to` instead.
std::string replaceOnce(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
    throw std::runtime_error("the batch file does not name " + from + " exactly once");
  }
  return text.replace(at, from.size(), to);
}

const std::string kOldMono = "the MONO screen that callers see now\r\n";
const std::string kOldAnsi = "the ANSI screen that callers see now\r\n";
const std::string kHalfMono = "half a MONO screen";
const std::string kHalfAnsi = "half an ANSI screen";

// A board's directory as a timed event finds it: the input files, the screens that callers
// see, and the new screens half written, as a run that was broken off leaves them.
void makeBoard(const fs::path& dir, const std::string& config) {
  fs::create_directory(dir);
  writeFile(dir / "brellnx.cfg", config);
  writeFile(dir / "brellnx.dat", readFile(goldenFixture("full") / "brellnx.dat"));
  writeFile(dir / "scores.txt", kOldMono);
  writeFile(dir / "scores.ans", kOldAnsi);
  writeFile(dir / "scores.txt.new", kHalfMono);
  writeFile(dir / "scores.ans.new", kHalfAnsi);
}

// What callers of the board in `dir` see, in a few words: its two screens, each the old one,
// the half-written new one, or the one that brellnx writes.
std::string callersSee(const fs::path& dir) {
  const fs::path golden = goldenFixture("full");
  std::string seen;
  for (const auto& [name, old, half] : {std::tuple{"scores.txt", kOldMono, kHalfMono},
                                        std::tuple{"scores.ans", kOldAnsi, kHalfAnsi}}) {
    const std::string bytes = fs::exists(dir / name) ? readFile(dir / name) : "";
    seen += std::string(seen.empty() ? "" : ", ") + name + ": " +
            (bytes == old                       ? "old"
             : bytes == half                    ? "half written"
             : bytes == readFile(golden / name) ? "brellnx's"
                                                : "neither");
  }
  return seen;
}

bool endedAs(Ending ending, const ProgramResult& result) {
  switch (ending) {
    case Ending::kComplete:
      return result.exitStatus == 0;
    case Ending::kFailed:
      return result.exitStatus == 1;
    case Ending::kBreak:
      return target().endedByBreak(result);
  }
  return false;
}

TEST(BatchFile, MovesTheNewScreensOverTheOldOnlyAfterARunThatSucceeded) {
  BRELLNX_SKIP_UNLESS(Feature::kBatchFiles);
  const std::string batchFile = readmeCommands("batch file");
  const std::string config = configWith("scores.txt.new", "scores.ans.new");
  struct Case {
    const char* label;
    std::string config;     // the board's brellnx.cfg
    const char* directory;  // the board's directory as the batch file names it
    std::string program;    // what it starts in place of brellnx.exe, when not brellnx.exe
    Ending ending;          // of the batch file
  } cases[] = {
      {"a run that succeeds", config, "scores", "", Ending::kComplete},
      {"a run that fails on the ANSI screen's path",
       configWith("scores.txt.new", "nowhere/scores.ans.new"), "scores", "", Ending::kFailed},
      {"a board's directory that is not there", config, "missing", "", Ending::kFailed},
      // The status that Windows gives a program that a break ends (STATUS_CONTROL_C_EXIT),
      // which is negative.
      {"a run that a break ends", config, "scores", "cmd /c exit -1073741510", Ending::kBreak},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The event starts in a directory of its own, which also holds a board: one that the batch
    // file must not run brellnx on when it cannot change to the one it names.
    ScopedTempDir dir;
    makeBoard(dir / "start", config);
    makeBoard(dir / "scores", c.config);
    const std::string program = c.program.empty() ? programUnderTest() : c.program;
    const std::string named = target().nativePath(dir / c.directory);
    const ProgramResult result = runInCmd(
        dir, replaceOnce(replaceOnce(batchFile, kBoardDirectory, named), kProgram, program));

    EXPECT_TRUE(endedAs(c.ending, result))
        << "status " << result.exitStatus << ", standard error: " << result.err;
    EXPECT_EQ(callersSee(dir / "scores"), c.ending == Ending::kComplete
                                              ? "scores.txt: brellnx's, scores.ans: brellnx's"
                                              : "scores.txt: old, scores.ans: old");
    if (c.ending == Ending::kComplete) {
      EXPECT_EQ(
          listDirectory(dir / "scores"),
          (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.ans", "scores.txt"}));
    }
    EXPECT_EQ(callersSee(dir / "start"), "scores.txt: old, scores.ans: old")
        << "in the directory that the event started in";
  }
}

// A sysop's first run, from a fresh Windows: the two commands typed at a Command Prompt that
// starts elsewhere (which holds the sample files too, so that a cd that did not happen shows)
// write the two screens beside the sample files, the same as brellnx writes from them itself,
// and nothing else anywhere.
TEST(BatchFile, TheFirstRunThatTheReadmesGiveWritesTheSampleScreens) {
  BRELLNX_SKIP_UNLESS(Feature::kBatchFiles);
  ScopedTempDir dir;
  for (const char* folder : {"start", "examples", "expected"}) {
    fs::create_directory(dir / folder);
    for (const char* file : {"brellnx.cfg", "brellnx.dat"}) {
      fs::copy_file(fs::path(BRELLNX_SOURCE_DIR) / "examples" / file, dir / folder / file);
    }
  }
  ASSERT_EQ(runProgram(dir / "expected").exitStatus, 0) << "brellnx on the sample files";
  const std::string commands =
      replaceOnce(replaceOnce(readmeCommands("first run"), kSampleDirectory,
                              target().nativePath(dir / "examples")),
                  kProgram, programUnderTest());
  const ProgramResult result = runInCmd(dir, commands);

  EXPECT_EQ(result.exitStatus, 0) << "standard error: " << result.err;
  EXPECT_EQ(listDirectory(dir / "examples"),
            (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.ans", "scores.txt"}));
  for (const char* screen : {"scores.txt", "scores.ans"}) {
    EXPECT_EQ(readFile(dir / "examples" / screen), readFile(dir / "expected" / screen)) << screen;
  }
  EXPECT_EQ(listDirectory(dir / "start"), (std::vector<std::string>{"brellnx.cfg", "brellnx.dat"}))
      << "in the directory that cmd started in";
}

}  // namespace
}  // namespace brellnx::test
