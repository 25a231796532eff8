#include "screens/screens.h"

#include "common/maker.h"
#include "screens/bulletin_writer.h"
#include "screens/grid.h"

namespace brellnx {
namespace {

const std::string kRule(74, '\xCD');  // the double horizontal line of code page 437
const std::string kTitle = std::string(30, ' ') + "BrelLONIX Summary" + std::string(27, ' ');
const std::string kCredit = std::string("  Brellonix  (v 1.0)         By: Tarnel Soft          ") +
                            kMakerTelephone + " BBS";
const std::string kPresents = "  Presents the...";

const std::string kEsc = "\x1B";
const std::string kTeamColour = kEsc + "[1;33m";
const std::string kScoreColour = kEsc + "[1;37m";
const std::string kRuleColour = kEsc + "[1;34m";

// Lines 7 to 17 of either screen: the four blocks with an empty line between them.
template <typename GridLineText>
void appendGrid(std::vector<std::string>& lines, const ScoreBoard& board, GridLineText text) {
  for (std::size_t block = 1; block <= kBlockCount; ++block) {
    if (block > 1) lines.emplace_back();
    for (const GridLine line : {GridLine::kA, GridLine::kB}) {
      const auto entries = gridLine(block, line);
      lines.push_back(
          text(board.entry(entries[0]), board.entry(entries[1]), board.entry(entries[2])));
    }
  }
}

std::string monoGridLine(const ScoreEntry& e1, const ScoreEntry& e2, const ScoreEntry& e3) {
  const std::string gap(5, ' ');
  return " " + gridCell(e1) + gap + gridCell(e2) + gap + gridCell(e3);
}

std::string ansiCell(const ScoreEntry& entry, const char* lead) {
  return kTeamColour + lead + std::string(entry.teamName.view()) + kScoreColour + "  " +
         std::string(entry.score.view());
}

std::string ansiGridLine(const ScoreEntry& e1, const ScoreEntry& e2, const ScoreEntry& e3) {
  return ansiCell(e1, "  ") + ansiCell(e2, "     ") + ansiCell(e3, "     ");
}

// The cursor to column 1 of `row`, then the one space that puts every line one column in.
std::string rowStart(int row) { return kEsc + "[" + std::to_string(row) + "H "; }

void writeScreen(const std::string& path, const std::vector<std::string>& lines, FileSystem& files,
                 BreakCheck& breaks) {
  BulletinWriter writer(files, path);
  for (const std::string& line : lines) {
    breaks.check(Checkpoint::kBeforeLine);
    writer.writeLine(line);
  }
  writer.close();
}

}  // namespace

std::vector<std::string> monoScreenLines(const RunConfig& config, const ScoreBoard& board) {
  std::vector<std::string> lines = {
      " " + config.boardName + kPresents,
      kRule,
      kTitle,
      kRule,
      "  Scores from:  " + std::string(config.scoresFrom.view()),
      "",
  };
  appendGrid(lines, board, monoGridLine);
  lines.insert(lines.end(), {kRule, kCredit, "", "@MORE@"});
  return lines;
}

std::vector<std::string> ansiScreenLines(const RunConfig& config, const ScoreBoard& board) {
  std::vector<std::string> lines = {
      kEsc + "[40m" + kEsc + "[2J" + kEsc + "[1C" + kEsc + "[0;1;31m  " + config.boardName + kEsc +
          "[1;32m" + kPresents,
      rowStart(2) + kRuleColour + kRule,
      rowStart(3) + kScoreColour + kTitle,
      rowStart(4) + kRuleColour + kRule,
      rowStart(5) + kEsc + "[1;35m  Scores from: " + kEsc + "[0;36m " +
          std::string(config.scoresFrom.view()),
      "",
  };
  appendGrid(lines, board, ansiGridLine);
  // The empty line after block 4 only moves the cursor; the rule goes back to row 18.
  lines.insert(lines.end(),
               {"", rowStart(18) + kRuleColour + kRule, rowStart(19) + kEsc + "[0;37m" + kCredit,
                rowStart(21) + kScoreColour + "@MORE@"});
  return lines;
}

void writeMonoScreen(const RunState& state, FileSystem& files, BreakCheck& breaks) {
  writeScreen(state.config.monoScreenPath, monoScreenLines(state.config, state.scoreBoard), files,
              breaks);
}

void writeAnsiScreen(const RunState& state, FileSystem& files, BreakCheck& breaks) {
  writeScreen(state.config.ansiScreenPath, ansiScreenLines(state.config, state.scoreBoard), files,
              breaks);
}

}  // namespace brellnx
