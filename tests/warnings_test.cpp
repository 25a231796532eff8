// What the sysop is told on standard error about input that a run goes on past, over the real
// binary on every target. A warning never changes a screen or the status.

#include <gtest/gtest.h>

#include <algorithm>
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

// The words of each warning after its place in the file ("line 3"), with the target's advice
// for `file`.
std::string lineEnds(const std::string& file) {
  return " holds line feeds without carriage returns, so its lines read as one; give the file CR "
         "LF line ends (safe to repeat) " +
         target().remedy(Remedy::kCrLfLineEnds, file);
}
std::string carriageReturn(const std::string& file) {
  return " ends with a carriage return that no line feed follows (a file converted twice, or old "
         "Mac line ends), so an empty line or item follows it; give the file CR LF line ends "
         "(safe to repeat) " +
         target().remedy(Remedy::kCrLfLineEnds, file);
}
std::string utf8(const std::string& file) {
  return " holds text that looks like UTF-8, which callers' code page 437 shows as other "
         "characters; convert the file from UTF-8 to code page 437, once, " +
         target().remedy(Remedy::kFromUtf8, file);
}
// The same warning where brellnx --fix would leave the text as it is, so that the warning must
// not offer it: the command alone.
std::string utf8WithoutTheFix(const std::string& file) {
  const std::string words = utf8(file);
  return words.substr(0, words.rfind("; brellnx "));
}
std::string windows1252(const std::string& file) {
  return " holds text that looks like Windows-1252, which callers' code page 437 shows as other "
         "characters; " +
         target().remedy(Remedy::kFromWindows1252, file);
}
std::string byteOrderMark(const std::string& file) {
  return file +
         ": the file starts with a UTF-8 byte-order mark, which callers see as three odd "
         "characters: it was saved as UTF-8; remove the mark and convert the file from UTF-8 to "
         "code page 437, once, " +
         target().remedy(Remedy::kFromUtf8AndMark, file);
}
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

// ASCII text in UTF-16, in either order, with or without a byte-order mark.
enum class Order { kLittleEndian, kBigEndian };
std::string utf16(const std::string& ascii, Order order, bool mark) {
  std::string text;
  const auto put = [&](char low, char high) {
    text += order == Order::kLittleEndian ? std::string{low, high} : std::string{high, low};
  };
  if (mark) put('\xFF', '\xFE');
  for (const char c : ascii) put(c, '\0');
  return text;
}
std::string utf16Words(const std::string& file, const char* kind, Remedy remedy) {
  return "the file is saved as UTF-16 (" + std::string(kind) +
         "), two bytes to a character, which is read here as a NUL byte beside each letter and "
         "line ends out of place; convert it to code page 437 with CR LF line ends, once, " +
         target().remedy(remedy, file);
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
       warning("brellnx.dat: line 1" + lineEnds("brellnx.dat")),
       emptyButFirstTeam(lfData.substr(0, 16))},
      {"CR LF lines, then Unix lines", fullConfig, "Lions\r\n21\r\nTigers\n14\nBears\r\n7\n", 0,
       warning("brellnx.dat: line 3" + lineEnds("brellnx.dat"))},
      {"a configuration with Unix line ends", withUnixLineEnds(fullConfig), fullData, 1,
       std::string("brellnx: brellnx.cfg holds 3 items; five are needed: the board's name, a spare "
                   "item, the MONO screen's path, the ANSI screen's path and the \"Scores "
                   "from\" text; line 1") +
           lineEnds("brellnx.cfg") + target().lineEnd()},
      {"fifty lines", fullConfig, fullData + "line 49 ignored\r\n50\r\n", 0, warning(kThirteenth),
       full},
      {"twelve games, then an empty line", fullConfig, fullData + "\r\n", 0, "", full},
      {"twelve games, then lines of spaces", fullConfig, fullData + "   \r\n\r\n  ", 0, "", full},
      {"twelve games, then blank lines and text", fullConfig, fullData + "\r\n  \r\nDallas\r\n", 0,
       warning(kThirteenth), full},
      {"a carriage return alone in brellnx.cfg",
       fullConfig.substr(0, fullConfig.size() - 2) + "\r\r\n", fullData, 0,
       warning("brellnx.cfg: line 5" + carriageReturn("brellnx.cfg")), full},
      {"a carriage return alone in brellnx.dat", fullConfig, replaced(fullData, "27\r\n", "27\r"),
       0, warning("brellnx.dat: line 2" + carriageReturn("brellnx.dat")), full},
      {"brellnx.dat converted twice", fullConfig, convertedTwice(fullData), 0,
       warning("brellnx.dat: line 1" + carriageReturn("brellnx.dat"))},
      {"a UTF-8 board name",
       replaced(tinyConfig, "Tiny",
                "Montr\xC3\xA9"
                "al"),
       fullData, 0, warning("brellnx.cfg: item 1 (the board's name)" + utf8("brellnx.cfg")),
       std::nullopt,
       monoLine1("Montr\xC3\xA9"
                 "al BBS")},
      {"a UTF-8 team name", fullConfig, replaced(fullData, "Detroit", "K\xC3\xB6ln"), 0,
       warning("brellnx.dat: line 25" + utf8("brellnx.dat"))},
      // Code page 437's box corner and e acute are also U+0202, a letter that no team name
      // uses: --fix leaves the line, so the warning does not offer it.
      {"a code page 437 team name that is also UTF-8", fullConfig,
       replaced(fullData, "Detroit", "\xC8\x82 Detroit"), 0,
       warning("brellnx.dat: line 25" + utf8WithoutTheFix("brellnx.dat"))},
      {"UTF-8 in the Scores from text alone",
       replaced(fullConfig, "December",
                "D\xC3\xA9"
                "cembre"),
       fullData, 0, warning("brellnx.cfg: item 5 (the Scores from text)" + utf8("brellnx.cfg"))},
      {"a UTF-8 degree sign on a score line", fullConfig,
       replaced(fullData, "\r\n7\r\n", "\r\n7\xC2\xB0\r\n"), 0,
       warning("brellnx.dat: line 6" + utf8("brellnx.dat"))},
      // UTF-8 among code page 437: the lines that a conversion of each line mends, or which
      // lines are which when one holds both
      {"a UTF-8 team name among code page 437 names", fullConfig,
       replaced(replaced(fullData, "Detroit", "K\xC3\xB6ln"), "Denver", "M\x81nchen"), 0,
       warning("brellnx.dat: line 25 holds text that looks like UTF-8, and line 29 text in code "
               "page 437 (an edit made in a UTF-8 editor), so converting the whole file would "
               "stop at the first code page 437 letter; convert only the lines that are UTF-8, "
               "once, " +
               target().remedy(Remedy::kFromUtf8ByLine, "brellnx.dat"))},
      {"a UTF-8 team name beside code page 437's C cedilla, byte 128", fullConfig,
       replaced(replaced(fullData, "Detroit", "K\xC3\xB6ln"), "Denver", "Fran\x80ois"), 0,
       warning("brellnx.dat: line 25 holds text that looks like UTF-8, and line 29 text in code "
               "page 437 (an edit made in a UTF-8 editor), so converting the whole file would "
               "stop at the first code page 437 letter; convert only the lines that are UTF-8, "
               "once, " +
               target().remedy(Remedy::kFromUtf8ByLine, "brellnx.dat"))},
      {"a UTF-8 board name and a code page 437 Scores from text",
       "Z\xC3\xBCrich BBS\r\n\r\nscores.txt\r\nscores.ans\r\nM\x81nchen\r\n", fullData, 0,
       warning("brellnx.cfg: item 1 (the board's name) holds text that looks like UTF-8, and item "
               "5 (the Scores from text) text in code page 437 (an edit made in a UTF-8 editor), "
               "so converting the whole file would stop at the first code page 437 letter; "
               "convert only the lines that are UTF-8, once, " +
               target().remedy(Remedy::kFromUtf8ByLine, "brellnx.cfg"))},
      {"UTF-8 and code page 437 on one line", fullConfig,
       replaced(replaced(replaced(fullData, "Detroit", "K\xC3\xB6ln \x94"), "Denver", "M\x81nchen"),
                "Buffalo", "M\xC3\xBCnchen"),
       0,
       warning("brellnx.dat: line 25 mixes UTF-8 and code page 437 text (an edit made in a UTF-8 "
               "editor), so no command can tell which of its characters to convert; UTF-8 stands "
               "on line 1, and code page 437 on line 29; retype the letters outside ASCII on "
               "those lines in an editor set to code page 437")},
      {"a Windows-1252 board name",
       replaced(tinyConfig, "Tiny",
                "Montr\xE9"
                "al"),
       fullData, 0, warning("brellnx.cfg: item 1 (the board's name)" + windows1252("brellnx.cfg")),
       std::nullopt,
       monoLine1("Montr\xE9"
                 "al BBS")},
      {"a Windows-1252 team name", fullConfig, replaced(fullData, "Detroit", "K\xF6ln"), 0,
       warning("brellnx.dat: line 25" + windows1252("brellnx.dat"))},
      {"code page 437's sharp s and u umlaut", fullConfig,
       replaced(fullData, "Detroit",
                "Preu\xE1"
                "en M\x81nster"),
       0, ""},
      // UTF-16, told by its mark or by where its NUL bytes stand, and nothing else said of it
      {"brellnx.dat as Notepad's Unicode", fullConfig, utf16(fullData, Order::kLittleEndian, true),
       0,
       warning("brellnx.dat: " +
               utf16Words("brellnx.dat", "with a byte-order mark", Remedy::kFromUtf16))},
      {"brellnx.dat in UTF-16 big-endian with a mark", fullConfig,
       utf16(fullData, Order::kBigEndian, true), 0,
       warning("brellnx.dat: " +
               utf16Words("brellnx.dat", "with a byte-order mark", Remedy::kFromUtf16))},
      {"brellnx.dat in UTF-16 without a mark, Unix line ends", fullConfig,
       utf16(lfData, Order::kLittleEndian, false), 0,
       warning("brellnx.dat: " + utf16Words("brellnx.dat", "little-endian", Remedy::kFromUtf16Le))},
      {"brellnx.dat in UTF-16 big-endian without a mark", fullConfig,
       utf16(fullData, Order::kBigEndian, false), 0,
       warning("brellnx.dat: " + utf16Words("brellnx.dat", "big-endian", Remedy::kFromUtf16Be))},
      {"brellnx.cfg as Notepad's Unicode", utf16(fullConfig, Order::kLittleEndian, true), fullData,
       0,
       warning("brellnx.cfg: " +
               utf16Words("brellnx.cfg", "with a byte-order mark", Remedy::kFromUtf16))},
      {"brellnx.cfg in UTF-16 big-endian without a mark",
       utf16(fullConfig, Order::kBigEndian, false), fullData, 0,
       warning("brellnx.cfg: " + utf16Words("brellnx.cfg", "big-endian", Remedy::kFromUtf16Be))},
      {"brellnx.cfg in UTF-16 with Unix line ends, which fails",
       utf16(withUnixLineEnds(fullConfig), Order::kLittleEndian, false), fullData, 1,
       "brellnx: brellnx.cfg holds 3 items; five are needed: the board's name, a spare item, the "
       "MONO screen's path, the ANSI screen's path and the \"Scores from\" text; " +
           utf16Words("brellnx.cfg", "little-endian", Remedy::kFromUtf16Le) + target().lineEnd()},
      {"a byte-order mark in brellnx.cfg", "\xEF\xBB\xBF" + tinyConfig, fullData, 0,
       warning(byteOrderMark("brellnx.cfg")), std::nullopt, monoLine1("\xEF\xBB\xBFTiny BBS")},
      {"a byte-order mark in brellnx.dat", fullConfig, "\xEF\xBB\xBF" + fullData, 0,
       warning(byteOrderMark("brellnx.dat"))},
      // The mark's remedy converts the whole file, so the UTF-8 text needs no warning of its own.
      {"a byte-order mark, then a UTF-8 board name",
       "\xEF\xBB\xBF" + replaced(tinyConfig, "Tiny",
                                 "Montr\xC3\xA9"
                                 "al"),
       fullData, 0, warning(byteOrderMark("brellnx.cfg"))},
      {"a byte-order mark, then a UTF-8 team name", fullConfig,
       "\xEF\xBB\xBF" + replaced(fullData, "Detroit", "K\xC3\xB6ln"), 0,
       warning(byteOrderMark("brellnx.dat"))},
      {"an unquoted comma in the board's name",
       "Joe's BBS, since 1989\r\nspare\r\nscores.txt\r\nscores.ans\r\nWeek 14\r\n", fullData, 0,
       warning("brellnx.cfg: it holds a sixth item, 'Week 14', so an unquoted comma has probably "
               "moved the items down one place; put an item that holds a comma in double "
               "quotes")},
      // A quote that runs past its line: the items as the reader takes them, and the words
      {"the example with item 1's closing quote left out",
       replaced(readFile(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.cfg"), "BBS\"",
                "BBS"),
       fullData, 1,
       "brellnx: brellnx.cfg holds 3 items; five are needed: the board's name, a spare item, the "
       "MONO screen's path, the ANSI screen's path and the \"Scores from\" text; item 1's double "
       "quote on line 1 is not closed on that line but on line 5, so item 1 is read as "
       "'Gridiron Exchange BBS^M^Js...', the lines between included; close the quote on the line "
       "where it opens" +
           target().lineEnd()},
      {"item 5's quote never closed", "Board\r\nspare\r\nscores.txt\r\nscores.ans\r\n\"Week 14\r\n",
       fullData, 0,
       warning("brellnx.cfg: item 5's double quote on line 5 is never closed, so item 5 is read "
               "as 'Week 14^M^J', the rest of the file included; close the quote on the line where "
               "it opens")},
      {"item 1's quote closed on the next line", "\"Tiny\r\nBBS\"" + tinyConfig.substr(8), fullData,
       0,
       warning("brellnx.cfg: item 1's double quote on line 1 is not closed on that line but on "
               "line 2, so item 1 is read as 'Tiny^M^JBBS', the lines between included; close the "
               "quote on the line where it opens")},
      {"both screens in one file", configWith("same.txt", "./same.txt"), fullData, 0,
       warning("brellnx.cfg: items 3 and 4 name the same file, './same.txt', which then holds "
               "only the ANSI screen, so callers of the plain screen get escape codes; give each "
               "screen a path of its own")},
      {"a score of 1000", fullConfig, replaced(fullData, "\r\n100\r\n", "\r\n1000\r\n"), 0,
       longScore(8, "1000"), full},
      // The space after it is trimmed, and the digits alone are no score with a note.
      {"a score of 1000 and a space", fullConfig,
       replaced(fullData, "\r\n100\r\n", "\r\n1000 \r\n"), 0, longScore(8, "1000 "), full},
      // Long scores that no slip made
      {"a team and its score on one line", fullConfig,
       replaced(fullData, "Green Bay\r\n7\r\n", "Green Bay,7\r\n"), 0,
       warning("brellnx.dat: line 5 holds a team and its score on one line, 'Green Bay,7'; put "
               "the team's name on one line and its score on the next")},
      {"every game on one line", fullConfig,
       "Buffalo,27\r\nKansas City,24\r\nGreen Bay, 7\r\nChicago,100\r\n", 0,
       warning("brellnx.dat: line 1 holds a team and its score on one line, 'Buffalo,27'; put "
               "the team's name on one line and its score on the next")},
      {"a score with a note", fullConfig, replaced(fullData, "\r\n27\r\n", "\r\n27 OT\r\n"), 0,
       warning("brellnx.dat: line 2 holds a score with a note, '27 OT', which does not fit in "
               "three characters and shows as '27 '; keep each score to three characters at "
               "most")},
      {"results as notes", fullConfig,
       replaced(replaced(fullData, "\r\n24\r\n", "\r\nF/OT\r\n"), "\r\n100\r\n", "\r\nF/2OT\r\n"),
       0,
       warning("brellnx.dat: line 4 holds a score with a note, 'F/OT', which does not fit in "
               "three characters and shows as 'F/O'; keep each score to three characters at "
               "most")},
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
       warning("brellnx.dat: line 2" + lineEnds("brellnx.dat"))},
      {"a line that a lone CR ends, then CR LF", fullConfig,
       replaced(fullData, "27\r\n", "27\r\r\n"), 0,
       warning("brellnx.dat: line 2" + carriageReturn("brellnx.dat"))},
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
    ProgramOptions checking;
    checking.arguments = {"--check"};
    const ProgramResult check = runProgram(dir.path(), checking);
    EXPECT_EQ(check.exitStatus, c.status);
    EXPECT_TRUE(check.err.starts_with(c.err)) << "--check warns alike, then notes: " << check.err;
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

// A screen path written for Windows, on a system where a backslash and a drive letter are
// ordinary characters of a name, warns and names the file it makes; the run goes on there.
TEST(Warnings, AWindowsPathWarnsWhereItNamesAnotherFile) {
  if (target().lacks(Feature::kWindowsPaths).empty()) {
    GTEST_SKIP() << "a drive letter names a drive here, outside the test's directory";
  }
  const std::string data = golden("full", "brellnx.dat");
  const auto one = [](const char* item, const std::string& path) {
    return warning("brellnx.cfg: " + std::string(item) + " '" + path +
                   "', looks like a Windows path, but a backslash and a drive letter are ordinary "
                   "characters of a name here, so it names './" +
                   path + "'" + "; write it with / between directories and no drive letter");
  };
  struct Case {
    const char* label;
    std::string mono;
    std::string ansi;
    std::string err;
    std::string written;  // where the MONO screen is, in the directory
  } cases[] = {
      {"a drive letter and backslashes", "C:\\BBS\\scores.txt", "scores.ans",
       one("item 3, the MONO screen's path", "C:\\BBS\\scores.txt"), "C:\\BBS\\scores.txt"},
      {"a drive letter and slashes", "C:/BBS/scores.txt", "scores.ans",
       one("item 3, the MONO screen's path", "C:/BBS/scores.txt"), "C:/BBS/scores.txt"},
      {"a drive letter alone", "scores.txt", "c:scores.ans",
       one("item 4, the ANSI screen's path", "c:scores.ans"), "scores.txt"},
      {"backslashes alone", "scores.txt", "BBS\\scores.ans",
       one("item 4, the ANSI screen's path", "BBS\\scores.ans"), "scores.txt"},
      {"both paths, one warning", "C:\\BBS\\scores.txt", "C:\\BBS\\scores.ans",
       warning("brellnx.cfg: items 3 and 4, the screens' paths 'C:\\BBS\\scores.txt' and "
               "'C:\\BBS\\scores.ans', look like Windows paths, but a backslash and a drive "
               "letter are ordinary characters of a name here, so they name "
               "'./C:\\BBS\\scores.txt' and './C:\\BBS\\scores.ans'; write them with / between "
               "directories and no drive letter"),
       "C:\\BBS\\scores.txt"},
      {"a colon further on", "scores:1.txt", "scores.ans", "", "scores:1.txt"},
      {"a path from the root", "scores.txt", "/dev/null", "", "scores.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    fs::create_directories(dir / "C:" / "BBS");
    writeFile(dir / "brellnx.cfg", configWith(c.mono, c.ansi));
    writeFile(dir / "brellnx.dat", data);
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(readFile(dir / c.written), golden("full", "scores.txt"));
    ProgramOptions check;
    check.arguments = {"--check"};
    EXPECT_EQ(runProgram(dir.path(), check).err.find(c.err), 0u) << "--check warns alike";
  }
}

// Where backslashes separate directories, a path with them is the path it looks like.
TEST(Warnings, NoneForABackslashWhereItSeparatesDirectories) {
  BRELLNX_SKIP_UNLESS(Feature::kWindowsPaths);
  ScopedTempDir dir;
  fs::create_directory(dir / "BBS");
  writeFile(dir / "brellnx.cfg", configWith("BBS\\scores.txt", "BBS/scores.ans"));
  writeFile(dir / "brellnx.dat", golden("full", "brellnx.dat"));
  const ProgramResult result = runProgram(dir.path());
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(readFile(dir / "BBS" / "scores.txt"), golden("full", "scores.txt"));
}

// The text of the advice that ends the first line of `err` to hold any: the command, before
// the advice of --fix that follows it; or, where --fix is the only advice, brellnx --fix.
std::string advisedCommand(const std::string& err) {
  const std::string lead = "with this command: ";
  const std::string fix = "brellnx --fix mends it";
  const std::size_t at = err.find(lead);
  if (at == std::string::npos) {
    return err.find(fix) == std::string::npos ? "" : programCommandLine() + " --fix";
  }
  const std::size_t start = at + lead.size();
  const std::size_t end =
      std::min(err.find(target().lineEnd(), start), err.find("; " + fix, start));
  return err.substr(start, end - start);
}

// Each warning's command, run in the files' directory as the sysop would run it, mends the file:
// the next run warns of nothing, and the file holds what it should have held.
TEST(Warnings, TheAdvisedCommandsMendTheFiles) {
  BRELLNX_SKIP_UNLESS(Feature::kShellRemedies);
  const std::string config = golden("full", "brellnx.cfg");
  const std::string data = golden("full", "brellnx.dat");
  const std::string tinyConfig = golden("empty", "brellnx.cfg");
  const std::string koeln = replaced(data, "Detroit", "K\x94ln");  // code page 437's o umlaut
  std::string oldMac = withUnixLineEnds(data);
  std::replace(oldMac.begin(), oldMac.end(), '\n', '\r');
  struct Case {
    const char* label;
    std::string file;  // the one that needs mending
    std::string bytes;
    std::string mended;
  } cases[] = {
      {"Unix line ends in brellnx.dat", "brellnx.dat", withUnixLineEnds(data), data},
      {"Unix line ends in brellnx.cfg, which fails", "brellnx.cfg", withUnixLineEnds(config),
       config},
      {"line ends converted twice", "brellnx.dat", convertedTwice(data), data},
      {"old Mac line ends", "brellnx.dat", oldMac, data},
      {"no line end after the last line", "brellnx.dat",
       withUnixLineEnds(data.substr(0, data.size() - 2)), data.substr(0, data.size() - 2)},
      {"a UTF-8 team name among code page 437 bytes", "brellnx.dat",
       replaced(data, "Detroit", "K\xC3\xB6ln"), koeln},
      {"a byte-order mark and a UTF-8 team name", "brellnx.dat",
       "\xEF\xBB\xBF" + replaced(data, "Detroit", "K\xC3\xB6ln"), koeln},
      {"a byte-order mark and a UTF-8 board name", "brellnx.cfg",
       "\xEF\xBB\xBF" + replaced(tinyConfig, "Tiny",
                                 "Montr\xC3\xA9"
                                 "al"),
       replaced(tinyConfig, "Tiny",
                "Montr\x82"
                "al")},
      {"a curly apostrophe, which code page 437 lacks", "brellnx.cfg",
       replaced(tinyConfig, "Tiny", "Joe\xE2\x80\x99s"), replaced(tinyConfig, "Tiny", "Joe's")},
      {"a Windows-1252 team name", "brellnx.dat", replaced(data, "Detroit", "K\xF6ln"), koeln},
      {"UTF-8 team names among code page 437 names", "brellnx.dat",
       replaced(replaced(replaced(data, "Detroit", "K\xC3\xB6ln"), "Denver", "M\x81nchen"),
                "Buffalo", "Z\xC3\xBCrich\xE2\x80\x99s"),
       replaced(replaced(koeln, "Denver", "M\x81nchen"), "Buffalo", "Z\x81rich's")},
      {"a UTF-8 board name and a code page 437 Scores from text", "brellnx.cfg",
       "Z\xC3\xBCrich BBS\r\n\r\nscores.txt\r\nscores.ans\r\nM\x81nchen\r\n",
       "Z\x81rich BBS\r\n\r\nscores.txt\r\nscores.ans\r\nM\x81nchen\r\n"},
      {"the same, and no line end after the last line", "brellnx.dat",
       replaced(replaced(data.substr(0, data.size() - 2), "Detroit", "M\x81nchen"), "Chicago",
                "K\xC3\xB6ln"),
       replaced(replaced(data.substr(0, data.size() - 2), "Detroit", "M\x81nchen"), "Chicago",
                "K\x94ln")},
      {"brellnx.dat as Notepad's Unicode", "brellnx.dat", utf16(data, Order::kLittleEndian, true),
       data},
      {"brellnx.dat in UTF-16 big-endian with Unix line ends", "brellnx.dat",
       utf16(withUnixLineEnds(data), Order::kBigEndian, false), data},
      {"brellnx.cfg in UTF-16 with Unix line ends, which fails", "brellnx.cfg",
       utf16(withUnixLineEnds(config), Order::kLittleEndian, false), config},
      {"brellnx.cfg in UTF-16 big-endian with a mark", "brellnx.cfg",
       utf16(tinyConfig, Order::kBigEndian, true), tinyConfig},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", config);
    writeFile(dir / "brellnx.dat", data);
    writeFile(dir / c.file, c.bytes);
    const std::string command = advisedCommand(runProgram(dir.path()).err);
    ASSERT_NE(command, "") << "no advice";
    ProgramOptions shell;
    shell.program = {"/bin/sh", "-c", command};
    const ProgramResult followed = runProgram(dir.path(), shell);
    EXPECT_EQ(followed.exitStatus, 0) << command << ": " << followed.err;
    EXPECT_EQ(readFile(dir / c.file), c.mended) << command;
    const ProgramResult again = runProgram(dir.path());
    EXPECT_EQ(again.exitStatus, 0);
    EXPECT_EQ(again.err, "");
    std::vector<std::string> left = listDirectory(dir.path());
    std::erase(left, c.file + ".bak");  // what --fix keeps, on purpose
    EXPECT_EQ(left,
              (std::vector<std::string>{"brellnx.cfg", "brellnx.dat", "scores.ans", "scores.txt"}))
        << "the command left a file behind";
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
