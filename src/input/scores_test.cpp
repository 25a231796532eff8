#include "input/scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "common/run_error.h"
#include "input/text_reader.h"
#include "support/break_checks.h"
#include "support/fake_file_system.h"

namespace brellnx {
namespace {

ScoreBoard readFrom(const std::string& bytes) {
  FakeFileSystem files;
  files.files["brellnx.dat"].bytes = bytes;
  NoBreak breaks;
  RunState state;
  readScores(state, files, breaks);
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
    NoBreak breaks;
    RunState state;
    readScores(state, files, breaks);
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
    try {
      readFrom(bytes);
      ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
    } catch (const RunError& error) {
      EXPECT_STREQ(error.what(), "brellnx.dat: the file is empty");
    }
  }
}

}  // namespace
}  // namespace brellnx
