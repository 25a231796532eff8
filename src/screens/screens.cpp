#include "screens/screens.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/error.h"
#include "common/maker.h"
#include "common/messages.h"
#include "screens/bulletin_writer.h"
#include "screens/grid.h"

namespace brellnx {
namespace {

const std::string kRule(74, '\xCD');  // the double horizontal line of code page 437
const std::string kTitle = std::string(30, ' ') + "BrelLONIX Summary" + std::string(27, ' ');
const std::string kCredit = std::string("  Brellonix  (v 1.0)         By: Tarnel Soft          ") +
                            kMakerTelephone + " BBS";
constexpr char kPresents[] = "  Presents the...";

constexpr char kTeamColour[] = "\x1B[1;33m";
constexpr char kScoreColour[] = "\x1B[1;37m";
constexpr char kRuleColour[] = "\x1B[1;34m";

// Lines 7 to 17 of either screen: the four blocks with an empty line between them.
template <typename Line, typename GridLineText>
void appendGrid(std::vector<Line>& lines, const ScoreBoard& board, GridLineText text) {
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
  constexpr std::string_view kGap = "     ";
  std::string line = " ";
  line.reserve(1 + 3 * kGridCellWidth + 2 * kGap.size());
  appendGridCell(line, e1);
  line += kGap;
  appendGridCell(line, e2);
  line += kGap;
  appendGridCell(line, e3);
  return line;
}

// One line of the ANSI screen as the pieces it is made of, each viewing bytes that the
// screen's constants or the run's state hold, so that the fields are never copied twice.
using AnsiLine = std::vector<std::string_view>;

void appendAnsiCell(AnsiLine& line, const ScoreEntry& entry, std::string_view lead) {
  line.push_back(kTeamColour);
  line.push_back(lead);
  line.push_back(entry.teamName.view());
  line.push_back(kScoreColour);
  line.push_back("  ");
  line.push_back(entry.score.view());
}

AnsiLine ansiGridLine(const ScoreEntry& e1, const ScoreEntry& e2, const ScoreEntry& e3) {
  AnsiLine line;
  line.reserve(18);  // six pieces a cell
  appendAnsiCell(line, e1, "  ");
  appendAnsiCell(line, e2, "     ");
  appendAnsiCell(line, e3, "     ");
  return line;
}

// The cursor to column 1 of a row (ESC [ row H), then the one space that puts every line one
// column in, and the colour of what follows.
AnsiLine rowStart(std::string_view cursor, std::string_view colour) {
  return {cursor, " ", colour};
}

AnsiLine withText(AnsiLine line, std::string_view more) {
  line.push_back(more);
  return line;
}

// A screen's path as brellnx.cfg holds it: the item and what it is, for a failure to name.
struct ScreenPath {
  const std::string& path;
  std::string_view item;  // "item 3, the MONO screen's path"
  std::string_view name;  // "the MONO screen"
};

ScreenPath pathOf(ScreenKind kind, const RunConfig& config) {
  if (kind == ScreenKind::kMono) {
    return {.path = config.monoScreenPath, .item = kMonoScreenItem, .name = kMonoScreenName};
  }
  return {.path = config.ansiScreenPath, .item = kAnsiScreenItem, .name = kAnsiScreenName};
}

// No screen is ever written over an input. The screen's file, once opened and before anything
// is cut, is compared with each input read by the file itself, so that every spelling, link
// and descriptor of an input ("./brellnx.dat", a hard link, /dev/fd/0) is refused alike, and
// a run and a check refuse the same paths. It is compared with the file that the input's name
// holds now as well: an editor that saves by renaming has put another file there since. And
// where no identity tells (another view of the file), by its bytes (holdsTheInput).
// Only a regular file can be one of them, so nothing is looked at for any other.
RefuseOpened refuseInputs(const ScreenPath& screen, const RunState& state, FileSystem& files) {
  return [&screen, &state, &files](WrittenFile& opened) {
    const FileIdentity identity = opened.identity();
    if (!identity.regular) return;
    for (const InputRead& input : state.inputs) {
      const std::optional<FileStamp> now = files.stampOf(input.path);
      if (isOneFile(identity, input.stamp.identity) ||
          (now && isOneFile(identity, now->identity)) ||
          (now && holdsTheInput(opened, *now, input.path, files))) {
        throw RunError(screenIsAnInput(screen.name, screen.path, input.what, input.path));
      }
    }
  };
}

// The writer refuses an empty path too; here the failure names the item that is empty.
void refuseEmpty(const ScreenPath& screen) {
  if (screen.path.empty()) {
    throw RunError(emptyScreenItem(screen.item));
  }
}

FileIdentity writeScreen(ScreenKind kind, const RunState& state, FileSystem& files,
                         StopCheck& stops, const ScreenTurn& turn) {
  const std::vector<std::string> lines = kind == ScreenKind::kMono
                                             ? monoScreenLines(state.config, state.scoreBoard)
                                             : ansiScreenLines(state.config, state.scoreBoard);
  const ScreenPath screen = pathOf(kind, state.config);
  refuseEmpty(screen);
  TakeTurn takeTurn;
  if (turn) takeTurn = [&](OutputFile& opened) { turn(opened, screen.name, screen.path); };
  BulletinWriter writer(files, screen.path, refuseInputs(screen, state, files), takeTurn);
  for (const std::string& line : lines) {
    stops.check(Checkpoint::kBeforeLine);
    writer.writeLine(line);
  }
  writer.close();
  return writer.opened();
}

std::string checkPathOf(ScreenKind kind, const RunState& state, FileSystem& files) {
  const ScreenPath screen = pathOf(kind, state.config);
  refuseEmpty(screen);
  return checkScreenPath(files, screen.path, refuseInputs(screen, state, files));
}

void warnOfSharedFile(RunState& state, bool shared) {
  if (shared) state.warnings.push_back(sharedScreenFile(state.config.ansiScreenPath));
}

}  // namespace

std::vector<std::string> monoScreenLines(const RunConfig& config, const ScoreBoard& board) {
  std::vector<std::string> lines;
  lines.reserve(21);
  lines.push_back(" " + config.boardName + kPresents);
  lines.push_back(kRule);
  lines.push_back(kTitle);
  lines.push_back(kRule);
  lines.push_back("  Scores from:  " + std::string(config.scoresFrom.view()));
  lines.emplace_back();
  appendGrid(lines, board, monoGridLine);
  lines.push_back(kRule);
  lines.push_back(kCredit);
  lines.emplace_back();
  lines.emplace_back("@MORE@");
  return lines;
}

namespace {

std::vector<AnsiLine> ansiScreenPieces(const RunConfig& config, const ScoreBoard& board) {
  std::vector<AnsiLine> lines;
  lines.reserve(21);
  lines.push_back({"\x1B[40m", "\x1B[2J", "\x1B[1C", "\x1B[0;1;31m", "  ", config.boardName,
                   "\x1B[1;32m", kPresents});
  lines.push_back(withText(rowStart("\x1B[2H", kRuleColour), kRule));
  lines.push_back(withText(rowStart("\x1B[3H", kScoreColour), kTitle));
  lines.push_back(withText(rowStart("\x1B[4H", kRuleColour), kRule));
  lines.push_back({"\x1B[5H", " ", "\x1B[1;35m", "  Scores from: ", "\x1B[0;36m", " ",
                   config.scoresFrom.view()});
  lines.emplace_back();
  appendGrid(lines, board, ansiGridLine);
  // The empty line after block 4 only moves the cursor; the rule goes back to row 18.
  lines.emplace_back();
  lines.push_back(withText(rowStart("\x1B[18H", kRuleColour), kRule));
  lines.push_back(withText(rowStart("\x1B[19H", "\x1B[0;37m"), kCredit));
  lines.push_back(withText(rowStart("\x1B[21H", kScoreColour), "@MORE@"));
  return lines;
}

}  // namespace

std::vector<std::string> ansiScreenLines(const RunConfig& config, const ScoreBoard& board) {
  std::vector<std::string> lines;
  lines.reserve(21);
  for (const AnsiLine& pieces : ansiScreenPieces(config, board)) {
    std::size_t size = 0;
    for (const std::string_view piece : pieces) size += piece.size();
    std::string& line = lines.emplace_back();
    line.reserve(size);
    for (const std::string_view piece : pieces) line += piece;
  }
  return lines;
}

FileIdentity writeMonoScreen(const RunState& state, FileSystem& files, StopCheck& stops,
                             const ScreenTurn& turn) {
  return writeScreen(ScreenKind::kMono, state, files, stops, turn);
}

void writeAnsiScreen(const RunState& state, FileSystem& files, StopCheck& stops,
                     const ScreenTurn& turn) {
  writeScreen(ScreenKind::kAnsi, state, files, stops, turn);
}

std::string checkMonoScreenPath(const RunState& state, FileSystem& files) {
  return checkPathOf(ScreenKind::kMono, state, files);
}

std::string checkAnsiScreenPath(const RunState& state, FileSystem& files) {
  return checkPathOf(ScreenKind::kAnsi, state, files);
}

void noteSharedScreenFile(RunState& state, FileSystem& files) {
  const RunConfig& config = state.config;
  warnOfSharedFile(state, files.sameFile(config.monoScreenPath, config.ansiScreenPath));
}

void noteSharedScreenFile(RunState& state, FileSystem& files, const FileIdentity& monoWritten) {
  warnOfSharedFile(state, files.sameFile(monoWritten, state.config.ansiScreenPath));
}

}  // namespace brellnx
