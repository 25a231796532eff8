#include "screens/grid.h"

namespace brellnx {

std::array<std::size_t, 3> gridLine(std::size_t block, GridLine line) {
  const std::size_t first = 6 * (block - 1) + (line == GridLine::kA ? 1 : 2);
  return {first, first + 2, first + 4};
}

void appendGridCell(std::string& line, const ScoreEntry& entry) {
  line += entry.teamName.view();
  line += "  ";
  line += entry.score.view();
}

}  // namespace brellnx
