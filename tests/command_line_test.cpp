// The command line over the real binary on every target: --help (and -h, -? and /?, the same
// on every platform) and --version are answered, anything else is refused, and in every case
// the directory is left exactly as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// The line that refuses `word` as `what`, for `why`.
std::string refused(const std::string& what, const std::string& word, const std::string& why) {
  // The whole line is built, line end included, because the table compares standard error in full.
  // An empty word still leaves its quotes, as in unexpected argument ''.
  return "brellnx: " + what + " '" + word + "'; " + why + " (see brellnx --help)" +
         target().lineEnd();
}
// The refusal for a word that is not taken as an option at all. The rows expect it for a lone -
// and also for /h and /FIX: a slash before an unknown word does not make it an unknown option, as
// a dash does in -H.
std::string operand(const std::string& word) {
  return refused("unexpected argument", word,
                 "brellnx takes no operand: it reads brellnx.cfg and brellnx.dat in the current "
                 "directory");
}
std::string unknownOption(const std::string& word) {
  return refused("unknown option", word, "the options are --check, --fix, --help and --version");
}

// The rows with two words also fix which complaint wins. After --check, the unknown --verbose is
// named as an unknown option, while the known -? is refused as a second option. With foo and bar,
// the first word is the one named.
TEST(CommandLine, AnswersHelpAndVersionRefusesTheRestAndTouchesNothing) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    // Empty means that standard output must hold nothing, not that it goes unchecked.
    std::string outStart;  // what standard output starts with
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: brellnx" + target().lineEnd(), ""},
      {{"--version"}, 0, "brellnx 1.0" + target().lineEnd(), ""},
      {{"--verbose"}, 2, "", unknownOption("--verbose")},
      {{"-h"}, 0, "Usage: brellnx" + target().lineEnd(), ""},
      {{"-?"}, 0, "Usage: brellnx" + target().lineEnd(), ""},
      {{"/?"}, 0, "Usage: brellnx" + target().lineEnd(), ""},
      {{"-H"}, 2, "", unknownOption("-H")},
      {{"/h"}, 2, "", operand("/h")},
      {{"/?", "extra"}, 2, "", refused("unexpected argument", "extra", "/? takes no operand")},
      {{"-h", "--version"},
       2,
       "",
       refused("unexpected argument", "--version", "brellnx takes one option at a time")},
      {{"--check", "-?"},
       2,
       "",
       refused("unexpected argument", "-?", "brellnx takes one option at a time")},
      {{"foo"}, 2, "", operand("foo")},
      {{""}, 2, "", operand("")},
      {{"-"}, 2, "", operand("-")},
      {{"foo", "bar"}, 2, "", operand("foo")},
      {{"--check", "extra"},
       2,
       "",
       refused("unexpected argument", "extra", "--check takes no operand")},
      {{"--version", "-"},
       2,
       "",
       refused("unexpected argument", "-", "--version takes no operand")},
      {{"--help", "--version"},
       2,
       "",
       refused("unexpected argument", "--version", "brellnx takes one option at a time")},
      {{"--check", "--verbose"}, 2, "", unknownOption("--verbose")},
      {{"--fix", "extra"},
       2,
       "",
       refused("unexpected argument", "extra", "--fix takes no operand")},
      {{"/fix", "extra"}, 2, "", refused("unexpected argument", "extra", "/fix takes no operand")},
      {{"/FIX"}, 2, "", operand("/FIX")},
  };
  for (const Case& c : cases) {
    std::string label = "brellnx";
    // The quotes keep an empty argument visible in the trace.
    for (const std::string& word : c.arguments) label += " '" + word + "'";
    SCOPED_TRACE(label);
    ScopedTempDir dir;
    // With both inputs and two older screens in place, a command line wrongly taken for a run
    // would have all it needs to write, and the comparison at the end would show it.
    copyFixture("full", dir);
    writeFile(dir / "scores.txt", "the board's live MONO screen\r\n");
    writeFile(dir / "scores.ans", "the board's live ANSI screen\r\n");
    const auto before = directoryContents(dir.path());

    ProgramOptions options;
    options.arguments = c.arguments;
    const ProgramResult result = runProgram(dir.path(), options);
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.err, c.err);
    // An output shorter than the expected start is compared as it is and fails. An empty start
    // matches any output, hence the separate check below.
    EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart) << result.out;
    if (c.outStart.empty()) {
      EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(directoryContents(dir.path()), before) << "the directory changed";
  }
}

// The directory has no input files, so the help has to come without them.
TEST(CommandLine, HelpSaysWhatItReadsWritesAndHowItEnds) {
  ScopedTempDir dir;
  ProgramOptions options;
  options.arguments = {"--help"};
  const std::string help = runProgram(dir.path(), options).out;
  // The parts may stand anywhere and in any order, but each must be unbroken: a line end inside
  // the long sentence would fail the search.
  for (const char* part :
       {"brellnx.cfg", "brellnx.dat", "--version", "man brellnx", "Exit status", "0  both screens",
        "1  the run failed", "2  the command line", "-h, -? and /?", "--fix", "/fix does the same",
        "A run and --check never change brellnx.cfg or brellnx.dat; --fix changes them only "
        "when asked, and keeps the old file."}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  std::string bare = help;
  const std::string end = target().lineEnd();
  // Once every whole line end is taken out, a CR or LF that remains was not part of one: where
  // lines end in CR LF, a lone LF is left over. The loop ends because each pass shortens the text,
  // which needs a line end that is not empty.
  for (std::size_t at; (at = bare.find(end)) != std::string::npos;) bare.erase(at, end.size());
  EXPECT_EQ(bare.find_first_of("\r\n"), std::string::npos) << "every line ends as text does here";
  // A last line without its end leaves no stray character above, so it is checked here.
  EXPECT_TRUE(help.ends_with(end));
}

// A Windows habit (/? and -?) and a Unix one (-h) get the very help that --help shows, on
// every platform, and nothing on standard error.
TEST(CommandLine, EveryWordForHelpShowsTheSameHelp) {
  ScopedTempDir dir;
  ProgramOptions options;
  options.arguments = {"--help"};
  const ProgramResult help = runProgram(dir.path(), options);
  // The other words are compared with this output, so the test stops here if it is no good.
  ASSERT_EQ(help.exitStatus, 0);
  for (const char* word : {"-h", "-?", "/?"}) {
    SCOPED_TRACE(word);
    // This replaces the argument of the run before; a second word beside it would be refused.
    options.arguments = {word};
    const ProgramResult result = runProgram(dir.path(), options);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, help.out);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace brellnx::test
