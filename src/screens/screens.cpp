#include "screens/screens.h"

#include <initializer_list>
#include <string_view>

#include "common/maker.h"
#include "common/run_error.h"
#include "screens/bulletin_writer.h"
#include "screens/grid.h"

namespace brellnx {
namespace {

// One line from its pieces, appended in place: g++ 12 at -O3 misreads long chains of
// operator+ as overlapping copies and warns.
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  std::string line;
  line.reserve(size);
  for (const std::string_view piece : pieces) line.append(piece);
  return line;
}

const std::string kRule(74, '\xCD');  // the double horizontal line of code page 437
const std::string kTitle =
    joined({std::string(30, ' '), "BrelLONIX Summary", std::string(27, ' ')});
const std::string kCredit =
    joined({"  Brellonix  (v 1.0)         By: Tarnel Soft          ", kMakerTelephone, " BBS"});
const std::string kPresents = "  Presents the...";

const std::string kTeamColour = "\x1B[1;33m";
const std::string kScoreColour = "\x1B[1;37m";
const std::string kRuleColour = "\x1B[1;34m";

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
  const std::string_view gap = "     ";
  return joined({" ", gridCell(e1), gap, gridCell(e2), gap, gridCell(e3)});
}

std::string ansiCell(const ScoreEntry& entry, const char* lead) {
  return joined({kTeamColour, lead, entry.teamName.view(), kScoreColour, "  ", entry.score.view()});
}

std::string ansiGridLine(const ScoreEntry& e1, const ScoreEntry& e2, const ScoreEntry& e3) {
  return joined({ansiCell(e1, "  "), ansiCell(e2, "     "), ansiCell(e3, "     ")});
}

// The cursor to column 1 of `row`, then the one space that puts every line one column in.
std::string rowStart(int row) { return joined({"\x1B[", std::to_string(row), "H "}); }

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
      joined({" ", config.boardName, kPresents}),
      kRule,
      kTitle,
      kRule,
      joined({"  Scores from:  ", config.scoresFrom.view()}),
      "",
  };
  appendGrid(lines, board, monoGridLine);
  lines.insert(lines.end(), {kRule, kCredit, "", "@MORE@"});
  return lines;
}

std::vector<std::string> ansiScreenLines(const RunConfig& config, const ScoreBoard& board) {
  std::vector<std::string> lines = {
      joined({"\x1B[40m\x1B[2J\x1B[1C\x1B[0;1;31m  ", config.boardName, "\x1B[1;32m", kPresents}),
      joined({rowStart(2), kRuleColour, kRule}),
      joined({rowStart(3), kScoreColour, kTitle}),
      joined({rowStart(4), kRuleColour, kRule}),
      joined({rowStart(5), "\x1B[1;35m  Scores from: \x1B[0;36m ", config.scoresFrom.view()}),
      "",
  };
  appendGrid(lines, board, ansiGridLine);
  // The empty line after block 4 only moves the cursor; the rule goes back to row 18.
  lines.insert(lines.end(), {"", joined({rowStart(18), kRuleColour, kRule}),
                             joined({rowStart(19), "\x1B[0;37m", kCredit}),
                             joined({rowStart(21), kScoreColour, "@MORE@"})});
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

void noteSharedScreenFile(RunState& state, FileSystem& files) {
  const RunConfig& config = state.config;
  if (!files.sameFile(config.monoScreenPath, config.ansiScreenPath)) return;
  state.warnings.push_back(
      "brellnx.cfg: items 3 and 4 name the same file, " + quoted(config.ansiScreenPath) +
      ", which then holds only the ANSI screen, so callers of the plain screen get escape codes; "
      "give each screen a path of its own");
}

}  // namespace brellnx
