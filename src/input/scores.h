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

// The line at which lines 1 to `last` slip by one, so that teams stand in score lines and
// scores in team lines from there on: an empty or extra line, or the first line out of place
// after a missing one; 0 when they do not. Digits alone are taken for a score and more than
// three characters with a letter for a team. The first such line in the other kind's place
// starts a slip only when the next such line, or the next of its own kind, is out of place
// too, or when it is digits and no digits follow it: a score too many, which the names after
// it do not put right (a team of digits stands in a game of its own, with a score after it).
// The slip starts there or among the
// lines just before it that say nothing of their place, where those fit best read one place
// off.
std::size_t findSlip(const ScoreLines& lines, std::size_t last);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_SCORES_H_
