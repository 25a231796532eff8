#include "screens/grid.h"

namespace brellnx {

std::array<std::size_t, 3> gridLine(std::size_t block, GridLine line) {
  const std::size_t first = 6 * (block - 1) + (line == GridLine::kA ? 1 : 2);
  return {first, first + 2, first + 4};
}

std::string gridCell(const ScoreEntry& entry) {
  std::string cell(entry.teamName.view());
  cell += "  ";
  cell += entry.score.view();
  return cell;
}

}  // namespace brellnx
