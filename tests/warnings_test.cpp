// What the sysop is told on standard error about input that a run goes on past, over the real
// binary on every target. A warning never changes a screen or the status.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

std::string withUnixLineEnds(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

std::string golden(const std::string& fixture, const std::string& file) {
  return readFile(goldenFixture(fixture) / file);
}

// The screens of fixture "empty" with `team` as the first team's name, as it shows in both.
struct Screens {
  std::string mono;
  std::string ansi;
};
Screens emptyButFirstTeam(const std::string& team) {
  Screens screens{golden("empty", "scores.txt"), golden("empty", "scores.ans")};
  const auto line7 = [](const std::string& screen) {
    std::size_t at = 0;
    for (int line = 1; line < 7; ++line) at = screen.find("\r\n", at) + 2;
    return at;
  };
  screens.mono.replace(line7(screens.mono) + 1, team.size(), team);
  screens.ansi.replace(line7(screens.ansi) + std::string("\x1b[1;33m  ").size(), team.size(), team);
  return screens;
}

const char kLineEnds[] =
    " holds line feeds without carriage returns, so its lines read as one; save the file with "
    "CR LF line ends";
const char kCarriageReturn[] =
    " ends with a carriage return that no line feed follows (a file converted twice, or old Mac "
    "line ends), so an empty line or item follows it; save the file with CR LF line ends (sed -i "
    "'s/\\r*$/\\r/' FILE does it and is safe to repeat)";
const char kUtf8[] =
    " holds text that looks like UTF-8, which callers' code page 437 shows as other characters; "
    "convert the file with iconv -f UTF-8 -t CP437";
const char kWindows1252[] =
    " holds text that looks like Windows-1252, which callers' code page 437 shows as other "
    "characters; convert the file with iconv -f CP1252 -t CP437";
const char kByteOrderMark[] =
    ": the file starts with a UTF-8 byte-order mark, which callers see as three odd characters; "
    "save it without one, and convert the file with iconv -f UTF-8 -t CP437";
const char kThirteenth[] =
    "brellnx.dat: the file holds more than twelve games; the lines after line 48 are not shown";

std::string warning(const std::string& text) {
  return "brellnx: warning: " + text + target().lineEnd();
}

std::string longScore(int line, const std::string& score) {
  return warning("brellnx.dat: line " + std::to_string(line) +
                 " holds a score of more than three characters, '" + score +
                 "', which is cut; the lines have probably slipped by one (an empty line, or a "
                 "team where a score belongs)");
}

std::string slip(int line, const std::string& text) {
  return warning("brellnx.dat: line " + std::to_string(line) + ", '" + text +
                 "', is where the lines slip by one, so that teams stand where scores belong and "
                 "scores where teams belong; delete it if it is one too many, or add the missing "
                 "line before it");
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

// What converting CR LF line ends again makes of them.
std::string convertedTwice(const std::string& text) {
  std::string twice;
  for (const char c : withUnixLineEnds(text)) twice += c == '\n' ? "\r\r\n" : std::string(1, c);
  return twice;
}

// The first line of the MONO screen for a board's name.
std::string monoLine1(const std::string& boardName) {
  return " " + boardName + "  Presents the...";
}

TEST(Warnings, TellTheSysopAndChangeNeitherScreenNorStatus) {
  const std::string fullConfig = golden("full", "brellnx.cfg");
  const std::string fullData = golden("full", "brellnx.dat");
  const std::string tinyConfig = golden("empty", "brellnx.cfg");
  const std::string lfData = withUnixLineEnds(fullData);
  const Screens full{golden("full", "scores.txt"), golden("full", "scores.ans")};
  const std::string wideName(61, 'W');
  struct Case {
    const char* label;
    std::string config;
    std::string data;
    int status;
    std::string err;
    std::optional<Screens> screens = {};  // what scores.txt and scores.ans hold, when it matters
    std::string firstLine = {};           // or what the MONO screen's first line is
  } cases[] = {
      {"CR LF line ends", fullConfig, fullData, 0, "", full},
      {"a data file with Unix line ends", tinyConfig, lfData, 0,
       warning(std::string("brellnx.dat: line 1") + kLineEnds),
       emptyButFirstTeam(lfData.substr(0, 16))},
      {"CR LF lines, then Unix lines", fullConfig, "Lions\r\n21\r\nTigers\n14\nBears\r\n7\n", 0,
       warning(std::string("brellnx.dat: line 3") + kLineEnds)},
      {"a configuration with Unix line ends", withUnixLineEnds(fullConfig), fullData, 1,
       std::string("brellnx: brellnx.cfg holds 3 items; five are needed: the board's name, a spare "
                   "item, the MONO screen's path, the ANSI screen's path and the \"Scores "
                   "from\" text; line 1") +
           kLineEnds + target().lineEnd()},
      {"fifty lines", fullConfig, fullData + "line 49 ignored\r\n50\r\n", 0, warning(kThirteenth),
       full},
      {"twelve games, then an empty line", fullConfig, fullData + "\r\n", 0, "", full},
      {"twelve games, then lines of spaces", fullConfig, fullData + "   \r\n\r\n  ", 0, "", full},
      {"twelve games, then blank lines and text", fullConfig, fullData + "\r\n  \r\nDallas\r\n", 0,
       warning(kThirteenth), full},
      {"a carriage return alone in brellnx.cfg",
       fullConfig.substr(0, fullConfig.size() - 2) + "\r\r\n", fullData, 0,
       warning(std::string("brellnx.cfg: line 5") + kCarriageReturn), full},
      {"a carriage return alone in brellnx.dat", fullConfig, replaced(fullData, "27\r\n", "27\r"),
       0, warning(std::string("brellnx.dat: line 2") + kCarriageReturn), full},
      {"brellnx.dat converted twice", fullConfig, convertedTwice(fullData), 0,
       warning(std::string("brellnx.dat: line 1") + kCarriageReturn) + warning(kThirteenth)},
      {"a UTF-8 board name",
       replaced(tinyConfig, "Tiny",
                "Montr\xC3\xA9"
                "al"),
       fullData, 0, warning(std::string("brellnx.cfg: item 1 (the board's name)") + kUtf8),
       std::nullopt,
       monoLine1("Montr\xC3\xA9"
                 "al BBS")},
      {"a UTF-8 team name", fullConfig, replaced(fullData, "Detroit", "K\xC3\xB6ln"), 0,
       warning(std::string("brellnx.dat: line 25") + kUtf8)},
      {"UTF-8 in the Scores from text alone",
       replaced(fullConfig, "December",
                "D\xC3\xA9"
                "cembre"),
       fullData, 0, warning(std::string("brellnx.cfg: item 5 (the Scores from text)") + kUtf8)},
      {"a UTF-8 degree sign on a score line", fullConfig,
       replaced(fullData, "\r\n7\r\n", "\r\n7\xC2\xB0\r\n"), 0,
       warning(std::string("brellnx.dat: line 6") + kUtf8)},
      {"a Windows-1252 board name",
       replaced(tinyConfig, "Tiny",
                "Montr\xE9"
                "al"),
       fullData, 0, warning(std::string("brellnx.cfg: item 1 (the board's name)") + kWindows1252),
       std::nullopt,
       monoLine1("Montr\xE9"
                 "al BBS")},
      {"a Windows-1252 team name", fullConfig, replaced(fullData, "Detroit", "K\xF6ln"), 0,
       warning(std::string("brellnx.dat: line 25") + kWindows1252)},
      {"code page 437's sharp s and u umlaut", fullConfig,
       replaced(fullData, "Detroit",
                "Preu\xE1"
                "en M\x81nster"),
       0, ""},
      {"a byte-order mark in brellnx.cfg", "\xEF\xBB\xBF" + tinyConfig, fullData, 0,
       warning(std::string("brellnx.cfg") + kByteOrderMark), std::nullopt,
       monoLine1("\xEF\xBB\xBFTiny BBS")},
      {"a byte-order mark in brellnx.dat", fullConfig, "\xEF\xBB\xBF" + fullData, 0,
       warning(std::string("brellnx.dat") + kByteOrderMark)},
      {"an unquoted comma in the board's name",
       "Joe's BBS, since 1989\r\nspare\r\nscores.txt\r\nscores.ans\r\nWeek 14\r\n", fullData, 0,
       warning("brellnx.cfg: it holds a sixth item, 'Week 14', so an unquoted comma has probably "
               "moved the items down one place; put an item that holds a comma in double "
               "quotes")},
      {"both screens in one file", configWith("same.txt", "./same.txt"), fullData, 0,
       warning("brellnx.cfg: items 3 and 4 name the same file, './same.txt', which then holds "
               "only the ANSI screen, so callers of the plain screen get escape codes; give each "
               "screen a path of its own")},
      {"a score of 1000", fullConfig, replaced(fullData, "\r\n100\r\n", "\r\n1000\r\n"), 0,
       longScore(8, "1000"), full},
      // Slipped lines, and games as they are
      {"an empty line in the middle", fullConfig, replaced(fullData, "27\r\n", "27\r\n\r\n"), 0,
       slip(3, "") + warning(kThirteenth)},
      {"an empty line among short names", fullConfig,
       "BOS\r\n3\r\n\r\nNYR\r\n2\r\nTOR\r\n4\r\nMTL\r\n1\r\n", 0, slip(3, "")},
      {"a score twice among short names", fullConfig,
       "BOS\r\n3\r\n3\r\nNYR\r\n2\r\nTOR\r\n4\r\nMTL\r\n1\r\n", 0, slip(3, "3")},
      {"a missing score", fullConfig,
       replaced(fullData, "Kansas City\r\n24\r\n", "Kansas City\r\n"), 0, slip(4, "Green Bay")},
      {"a score of 1000, then an empty line", fullConfig,
       replaced(replaced(fullData, "\r\n100\r\n", "\r\n1000\r\n"), "Denver", "\r\nDenver"), 0,
       longScore(8, "1000") + slip(29, "") + warning(kThirteenth)},
      {"a line joined to the next by an LF", fullConfig, replaced(fullData, "27\r\n", "27\n"), 0,
       warning(std::string("brellnx.dat: line 2") + kLineEnds)},
      {"a line that a lone CR ends, then CR LF", fullConfig,
       replaced(fullData, "27\r\n", "27\r\r\n"), 0,
       warning(std::string("brellnx.dat: line 2") + kCarriageReturn) + warning(kThirteenth)},
      {"games not yet played, and an empty game", fullConfig,
       "BOS\r\n\r\nNYR\r\n\r\n\r\n\r\n\r\n\r\nLA Rams\r\n\r\nArizona\r\n\r\n", 0, ""},
      {"names that start with digits", fullConfig, "49ers\r\n21\r\n76ers\r\n99\r\n", 0, ""},
      {"a TAB in a team name", fullConfig, replaced(fullData, "Green Bay", "Green\tBay"), 0,
       warning("brellnx.dat: line 5 holds a TAB, which breaks the columns on every caller's "
               "screen; use spaces")},
      {"a board's name of 61 characters", replaced(tinyConfig, "Tiny BBS", wideName), fullData, 0,
       warning("brellnx.cfg: item 1, the board's name, is 61 characters long, so line 1 of the "
               "screens is wider than 80 columns and callers' terminals wrap it; keep it to 60 "
               "characters"),
       std::nullopt, monoLine1(wideName)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", c.config);
    writeFile(dir / "brellnx.dat", c.data);
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.err, c.err);
    if (c.screens) {
      EXPECT_EQ(readFile(dir / "scores.txt"), c.screens->mono);
      EXPECT_EQ(readFile(dir / "scores.ans"), c.screens->ansi);
    }
    if (!c.firstLine.empty()) {
      const std::string mono = readFile(dir / "scores.txt");
      EXPECT_EQ(mono.substr(0, mono.find("\r\n")), c.firstLine);
    }
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "scores.txt"));
    }
    EXPECT_EQ(readFile(dir / "brellnx.cfg"), c.config);
    EXPECT_EQ(readFile(dir / "brellnx.dat"), c.data);
  }
}

// Correct files give no warning at all.
TEST(Warnings, NoneForTheExamplesOrTheGoldenFixtures) {
  std::vector<fs::path> inputDirs = {fs::path(BRELLNX_SOURCE_DIR) / "examples"};
  for (const std::string& fixture : goldenFixtures()) inputDirs.push_back(goldenFixture(fixture));
  for (const fs::path& inputs : inputDirs) {
    SCOPED_TRACE(inputs.string());
    ScopedTempDir dir;
    for (const char* file : {"brellnx.cfg", "brellnx.dat"})
      fs::copy_file(inputs / file, dir / file);
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace brellnx::test
