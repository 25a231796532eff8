#include "input/scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/error.h"
#include "input/text_reader.h"
#include "support/errors.h"
#include "support/fake_file_system.h"
#include "support/stop_checks.h"

namespace brellnx::test {
namespace {

ScoreBoard readFrom(const std::string& bytes) {
  FakeFileSystem files;
  files.files["brellnx.dat"].bytes = bytes;
  NoStop stops;
  RunState state;
  readScores(state, files, stops);
  EXPECT_EQ(files.openFiles, 0) << "the data file was left open";
  return state.scoreBoard;
}

std::string numberedLines(int count) {
  std::string bytes;
  for (int n = 1; n <= count; ++n) {
    bytes += 'L';
    bytes += std::to_string(n);
    bytes += "\r\n";
  }
  return bytes;
}

TEST(Scores, LinesFillTeamNamesAndScoresInTurn) {
  const ScoreBoard board = readFrom(numberedLines(50));
  EXPECT_EQ(board.entry(1).teamName.view(), "L1              ");
  EXPECT_EQ(board.entry(1).score.view(), "L2 ");
  EXPECT_EQ(board.entry(2).teamName.view(), "L3              ");
  EXPECT_EQ(board.entry(24).teamName.view(), "L47             ");
  EXPECT_EQ(board.entry(24).score.view(), "L48") << "lines 49 and 50 are ignored";
}

TEST(Scores, AShortFileLeavesTheRestBlank) {
  const ScoreBoard one = readFrom("Lions\r\n");
  EXPECT_EQ(one.entry(1).teamName.view(), "Lions           ");
  EXPECT_EQ(one.entry(1).score.view(), "   ");
  for (std::size_t i = 2; i <= kEntryCount; ++i) {
    EXPECT_EQ(one.entry(i).teamName.view(), std::string(16, ' ')) << "entry " << i;
    EXPECT_EQ(one.entry(i).score.view(), "   ") << "entry " << i;
  }
  const ScoreBoard three = readFrom(numberedLines(3));
  EXPECT_EQ(three.entry(2).teamName.view(), "L3              ");
  EXPECT_EQ(three.entry(2).score.view(), "   ");
}

TEST(Scores, FieldsAreTextCutOrPadded) {
  const ScoreBoard board =
      readFrom("Twenty Characters!!!\r\n21\r\n\"Quoted\", Team\r\n1000\r\n  Spaced\r\n7\r\n");
  EXPECT_EQ(board.entry(1).teamName.view(), "Twenty Character");
  EXPECT_EQ(board.entry(1).score.view(), "21 ");
  EXPECT_EQ(board.entry(2).teamName.view(), "\"Quoted\", Team  ");
  EXPECT_EQ(board.entry(2).score.view(), "100");
  EXPECT_EQ(board.entry(3).teamName.view(), "  Spaced        ");
  EXPECT_EQ(board.entry(3).score.view(), "7  ");
}

TEST(Scores, LineFeedOnlyFileIsOneLine) {
  const ScoreBoard board = readFrom("Lions\n21\nTigers\n14\n");
  EXPECT_EQ(board.entry(1).teamName.view(), "Lions\n21\nTigers\n");
  EXPECT_EQ(board.entry(1).score.view(), "   ");
}

TEST(Scores, ASlipIsFoundAtItsStartAndNotInGamesAsTheyAre) {
  using Lines = std::vector<std::string>;
  const Lines shortNames = {"BOS", "3", "NYR", "2", "TOR", "4", "MTL", "1"};
  const Lines longNames = {"Buffalo", "27", "Kansas City", "24", "Green Bay", "7", "Chicago", "10"};
  const auto with = [](Lines lines, std::size_t at, const std::string& added) {
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at - 1), added);
    return lines;
  };
  const auto without = [](Lines lines, std::size_t at) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(at - 1));
    return lines;
  };
  Lines twelveGames;
  for (int i = 0; i < 6; ++i)
    twelveGames.insert(twelveGames.end(), longNames.begin(), longNames.end());
  const struct {
    const char* label;
    Lines lines;
    std::size_t slip;
  } cases[] = {
      // As they are
      {"short names", shortNames, 0},
      {"long names", longNames, 0},
      {"a game not yet played", {"Buffalo", "", "Kansas City", "", "BOS", "", "NYR", ""}, 0},
      {"an empty game", {"BOS", "3", "NYR", "2", "", "", "", "", "TOR", "4", "MTL", "1"}, 0},
      {"names that start with digits", {"49ers", "21", "76ers", "99", "BOS", "3"}, 0},
      {"W and L", {"BOS", "W", "NYR", "L", "TOR", "OT", "MTL", "W"}, 0},
      {"a score of 1000", {"Chicago", "1000", "Detroit", "7", "BOS", "3"}, 0},
      {"a score with a note", {"Buffalo", "24 OT", "Kansas City", "21", "BOS", "3"}, 0},
      {"scores with notes throughout", {"BOS", "24 OT", "NYR", "F/OT", "TOR", "3 SO"}, 0},
      {"every game on one line", {"Buffalo,27", "Kansas City,24", "Green Bay,7", "BOS,3"}, 0},
      {"a team of digits alone", {"BOS", "3", "04", "2", "Bayern", "1"}, 0},
      {"scores like 21-14", {"BOS", "21-14", "NYR", "14-21", "TOR", "3"}, 0},
      {"half a game", {"Lions", "21"}, 0},
      {"a last score missing", {"BOS", "3", "NYR"}, 0},
      {"every line a team", {"Team 0", "Team 1", "Team 2", "Team 3", "Team 4", "Team 5"}, 0},
      // Slipped
      {"an empty line as a team, short names", with(shortNames, 3, ""), 3},
      {"an empty line as a score, short names", with(shortNames, 2, ""), 2},
      {"an empty line as the second score", with(shortNames, 4, ""), 4},
      {"an empty line as a team, long names", with(longNames, 3, ""), 3},
      {"a missing score, short names", without(shortNames, 4), 4},
      {"a missing score, long names", without(longNames, 4), 4},
      {"a missing team", without(longNames, 3), 3},
      {"a score twice", with(longNames, 3, "27"), 3},
      {"a short team twice", with(shortNames, 2, "BOS"), 2},
      {"an empty line after a game not yet played",
       {"Buffalo", "", "Kansas City", "", "", "Green Bay", "", "Chicago", ""},
       5},
      {"an empty line among empty games",
       {"BOS", "3", "NYR", "2", "", "", "", "", "", "TOR", "4", "MTL", "1"},
       9},
      {"the last team missing", without(twelveGames, 47), 47},
      {"an empty line after every line",
       {"Buffalo", "", "27", "", "Kansas City", "", "24", "", "Green Bay", "", "7", ""},
       2},
      {"a slip after a score with a note",
       {"Buffalo", "24 OT", "Kansas City", "21", "", "Green Bay", "7", "Chicago", "10"},
       5},
      {"an empty line at line 45 of 48", with(twelveGames, 45, ""), 45},
      {"an empty line at line 48 of 48", with(twelveGames, 48, ""), 0},
  };
  for (const auto& c : cases) {
    ScoreLines lines;
    for (std::size_t n = 1; n <= std::min(c.lines.size(), kScoreLineCount); ++n)
      lines.line(n) = c.lines[n - 1];
    EXPECT_EQ(findSlip(lines, kScoreLineCount), c.slip) << c.label;
  }
}

// Each edge of the rule that finds a slip, with a row on either side of it where there are two.
TEST(Scores, TheSlipRulesEdges) {
  using Lines = std::vector<std::string>;
  const auto twelveGamesEndingWith = [](const std::string& team, const std::string& score) {
    Lines lines;
    for (int i = 1; i < 24; ++i) {
      lines.push_back("Team " + std::to_string(i));
      lines.push_back(std::to_string(i));
    }
    lines.push_back(team);
    lines.push_back(score);
    return lines;
  };
  const auto slipAfter = [](const std::string& team) {
    return Lines{"BOS", "3", "04", "", team, ""};
  };
  Lines lastGameSlipped = twelveGamesEndingWith("Team 24", "24");
  lastGameSlipped.insert(lastGameSlipped.begin() + 44, "");  // line 45, in the last game
  Lines twoSlips = {"Buffalo",   "27", "", "Kansas City", "24",
                    "Green Bay", "7",  "", "Chicago",     "10"};
  const struct {
    const char* label;
    Lines lines;
    std::size_t slip;
  } cases[] = {
      // A team of digits alone, and what follows it
      {"a team of digits in the last game", twelveGamesEndingWith("04", "2"), 0},
      {"digits where a team belongs, then a short team", slipAfter("NYR"), 3},
      {"then OT", slipAfter("OT"), 3},
      {"then 10-7", slipAfter("10-7"), 3},
      // A name in its place after them does not make the digits a team: no score follows them
      {"then ZZZZ", slipAfter("ZZZZ"), 3},
      {"then aaaa", slipAfter("aaaa"), 3},
      // The longest text that is no name yet, and the shortest name: only names say where they
      // belong here, in the scores' places twice
      {"four letters where scores belong", {"BOS", "Utah", "NYR", "Ohio"}, 2},
      {"three letters there", {"BOS", "Uta", "NYR", "Ohi"}, 0},
      // The letters at the ends of the ranges, and the bytes past ASCII, make names
      {"ZZZZ", {"BOS", "ZZZZ", "NYR", "ZZZZ"}, 2},
      {"zzzz", {"BOS", "zzzz", "NYR", "zzzz"}, 2},
      {"AAAA", {"BOS", "AAAA", "NYR", "AAAA"}, 2},
      {"aaaa", {"BOS", "aaaa", "NYR", "aaaa"}, 2},
      {"bytes past ASCII", {"BOS", "\x80\x80\x80\x80", "NYR", "\xFF\xFF\xFF\xFF"}, 2},
      // and the signs just beside them do not
      {"@@@@", {"BOS", "@@@@", "NYR", "@@@@"}, 0},
      {"[[[[", {"BOS", "[[[[", "NYR", "[[[["}, 0},
      {"````", {"BOS", "````", "NYR", "````"}, 0},
      {"{{{{", {"BOS", "{{{{", "NYR", "{{{{"}, 0},
      {"DEL", {"BOS", "\x7F\x7F\x7F\x7F", "NYR", "\x7F\x7F\x7F\x7F"}, 0},
      // A team and its score on one line says nothing of its place; read from the end, a
      // score of one to three digits, spaces, then the comma
      {"a team and a score of three digits", {"BOS", "Utah,100", "NYR", "Ohio, 7 "}, 0},
      {"a team and four digits", {"BOS", "Utah,1000", "NYR", "Ohio,1000"}, 2},
      {"a team and digits, a space, digits", {"BOS", "Utah,7 7", "NYR", "Ohio,7 7"}, 2},
      {"a team and a comma last", {"BOS", "Utah,", "NYR", "Ohio,"}, 2},
      // The shortest score: one digit
      {"one digit where a team belongs, twice",
       {"Buffalo", "27", "3", "Kansas City", "7", "Chicago"},
       3},
      // An empty line as a team and as a score
      {"an empty line as a team", {"BOS", "3", "", "NYR", "2", "TOR", "4"}, 3},
      {"an empty line as a score", {"BOS", "", "3", "NYR", "2", "TOR", "4"}, 2},
      {"an empty game", {"BOS", "3", "", "", "NYR", "2"}, 0},
      // A slip at the first game and at the last
      {"a slip at line 1", {"", "Buffalo", "27", "Kansas City", "24", "Green Bay", "7"}, 1},
      {"a slip at line 2", {"Buffalo", "Kansas City", "24", "Green Bay", "7"}, 2},
      {"a slip at the last game", lastGameSlipped, 45},
      // Two slips: the first is where the lines go wrong
      {"two slips", twoSlips, 3},
      // Among short names, where only the scores say where they belong
      {"Kansas City, OT, W, BOS, an empty line",
       {"Kansas City", "OT", "W", "BOS", "", "W", "21-14", "Green Bay", "3"},
       4},
      {"a score not yet in among short names", {"BOS", "3", "NYR", "", "TOR", "4", "MTL", "1"}, 0},
  };
  for (const auto& c : cases) {
    ScoreLines lines;
    for (std::size_t n = 1; n <= std::min(c.lines.size(), kScoreLineCount); ++n)
      lines.line(n) = c.lines[n - 1];
    EXPECT_EQ(findSlip(lines, kScoreLineCount), c.slip) << c.label;
  }
}

TEST(Scores, TextAfterLine48IsLookedForThroughBlanksAsFarAsOneLineMayBeLong) {
  const std::string games = numberedLines(48);
  const std::string farBlanks(TextReader::kMaxLength, ' ');
  const struct {
    const char* label;
    std::string after;
    bool thirteenth;
  } cases[] = {
      {"nothing", "", false},
      {"an empty line", "\r\n", false},
      {"lines of spaces and LFs", "   \r\n\n\r\n   ", false},
      {"text after blank lines", "\r\n   \r\n\r\nLions\r\n", true},
      {"text after 32765 spaces", farBlanks.substr(1) + "x", true},
      {"text after 32766 spaces", farBlanks + "x", false},
      {"text after a megabyte of spaces", std::string(1 << 20, ' ') + "x", false},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    files.files["brellnx.dat"].bytes = games + c.after;
    // Past what the look may read, the file fails.
    files.readErrorAfter = games.size() + TextReader::kMaxLength;
    NoStop stops;
    RunState state;
    readScores(state, files, stops);
    const bool warned = std::any_of(state.warnings.begin(), state.warnings.end(), [](auto& w) {
      return w.find("more than twelve games") != std::string::npos;
    });
    EXPECT_EQ(warned, c.thirteenth) << c.label;
  }
}

TEST(Scores, AnEmptyFileFails) {
  for (const std::string bytes : {"",
                                  "\x1a"
                                  "Lions\r\n"}) {
    EXPECT_EQ(messageOf([&] { readFrom(bytes); }), "brellnx.dat: the file is empty")
        << bytes.size() << " bytes";
  }
}

// A stop that comes before or between the reads ends them by the stop, whatever the file would
// have failed with: never as an empty file or a line too long.
TEST(Scores, AStopAtAnyReadEndsTheReadsByTheStop) {
  const std::string cases[] = {"", std::string(TextReader::kMaxLength + 1, 'x'),
                               "Lions\r\n7\r\nBears\r\n3\r\n"};
  for (const std::string& bytes : cases) {
    FakeFileSystem files;
    files.files["brellnx.dat"].bytes = bytes;
    StopAt counting;
    RunState counted;
    try {
      readScores(counted, files, counting);
    } catch (const RunError&) {
    }
    ASSERT_FALSE(counting.seen.empty()) << "no look for a stop before the first read";
    for (std::size_t check = 1; check <= counting.seen.size(); ++check) {
      StopAt stops(check, Stop::kTerminate);
      RunState state;
      try {
        readScores(state, files, stops);
        ADD_FAILURE() << "the stop at check " << check << " went unseen (" << bytes.size()
                      << " bytes)";
      } catch (const StopRequested& requested) {
        EXPECT_EQ(requested.stop, Stop::kTerminate);
      } catch (const RunError& error) {
        ADD_FAILURE() << "the stop at check " << check << " ended as " << error.what();
      }
      EXPECT_EQ(files.openFiles, 0) << "the data file was left open";
    }
  }
}

}  // namespace
}  // namespace brellnx::test
