#ifndef BRELLNX_INPUT_SCORES_H_
#define BRELLNX_INPUT_SCORES_H_

#include "common/break_check.h"
#include "common/run_state.h"
#include "platform/file_system.h"

namespace brellnx {

inline constexpr char kScoreFile[] = "brellnx.dat";

// Reads up to 48 lines of the score data file in the current directory into state.scoreLines
// and stores them into the 24 entries of state.scoreBoard: line 2i-1 is the team name of entry
// i and line 2i its score. A short file leaves the later lines empty, so every field is
// always set; an empty file is a RunError. Looks for a break before each line.
void readScores(RunState& state, FileSystem& files, BreakCheck& breaks);

}  // namespace brellnx

#endif  // BRELLNX_INPUT_SCORES_H_
