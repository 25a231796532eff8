#ifndef BRELLNX_SCREENS_GRID_H_
#define BRELLNX_SCREENS_GRID_H_

#include <array>
#include <cstddef>
#include <string>

#include "common/run_state.h"

namespace brellnx {

// The twelve games stand in four blocks of three, each block two lines: line A shows the
// first team of each game, line B the second team directly below.
inline constexpr std::size_t kBlockCount = 4;
enum class GridLine { kA, kB };

// The three entry numbers of one line of block b (1 to 4), left to right.
std::array<std::size_t, 3> gridLine(std::size_t block, GridLine line);

// Appends one entry as the MONO screen shows it: its team name, two spaces, its score;
// kGridCellWidth characters.
inline constexpr std::size_t kGridCellWidth = TeamName::width() + 2 + Score::width();
void appendGridCell(std::string& line, const ScoreEntry& entry);

}  // namespace brellnx

#endif  // BRELLNX_SCREENS_GRID_H_
