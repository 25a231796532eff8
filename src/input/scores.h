#ifndef BRELLNX_INPUT_SCORES_H_
#define BRELLNX_INPUT_SCORES_H_

#include "common/run_state.h"
#include "common/stops.h"
#include "platform/file_system.h"

namespace brellnx {

inline constexpr char kScoreFile[] = "brellnx.dat";

// Reads up to 48 lines of the score data file in the current directory into state.scoreLines
// and stores them into the 24 entries of state.scoreBoard: line 2i-1 is the team name of entry
// i and line 2i its score. A short file leaves the later lines empty, so every field is
// always set; an empty file is a RunError. Looks for a break before each line.
void readScores(RunState& state, FileSystem& files, StopCheck& stops);

// The first line from which lines 1 to `last` stand one place off, teams where scores belong
// and scores where teams do (after a line added or left out); 0 when none. Digits alone count
// as a score, and more than three characters with a letter as a team. One of these out of
// place starts a slip only when the next one, or the next of its kind, is out of place too, or
// when it is digits and no digits follow; the slip may then start a few lines earlier, among
// lines that could be either, where those read best one place off.
std::size_t findSlip(const ScoreLines& lines, std::size_t last);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_SCORES_H_
