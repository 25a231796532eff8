#ifndef BRELLNX_COMMON_RUN_STATE_H_
#define BRELLNX_COMMON_RUN_STATE_H_

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "common/file_identity.h"
#include "common/fixed_text.h"

namespace brellnx {

using TeamName = FixedText<16>;
using Score = FixedText<3>;
using ScoresFrom = FixedText<56>;

// The operator's settings, as read from the configuration file.
struct RunConfig {
  std::string boardName;
  std::string spareItem;  // read so that the file keeps its shape, then ignored
  std::string monoScreenPath;
  std::string ansiScreenPath;
  ScoresFrom scoresFrom;
};

struct ScoreEntry {
  TeamName teamName;
  Score score;
};

inline constexpr std::size_t kScoreLineCount = 48;
inline constexpr std::size_t kEntryCount = 24;

// Entries are numbered from 1 as on the screens; game g is entries 2g-1 and 2g.
class ScoreBoard {
 public:
  ScoreEntry& entry(std::size_t number) { return entries_.at(number - 1); }
  const ScoreEntry& entry(std::size_t number) const { return entries_.at(number - 1); }

 private:
  std::array<ScoreEntry, kEntryCount> entries_;
};

// Lines are numbered from 1 as in the data file; all are empty until read.
class ScoreLines {
 public:
  std::string& line(std::size_t number) { return lines_.at(number - 1); }
  const std::string& line(std::size_t number) const { return lines_.at(number - 1); }

 private:
  std::array<std::string, kScoreLineCount> lines_;
};

// An input file as the run read it: its name, what it is ("the score file"), and the file as
// it was when it was opened.
struct InputRead {
  std::string path;
  std::string what;
  FileStamp stamp;
};

// A text that the screens show cut to its field's width.
struct CutNote {
  std::string file;   // the input file that holds it
  std::string where;  // its line or item, in the words of a note
  std::string value;  // as much of the whole text as a note quotes (cutTextPart)
  std::size_t width;  // how much of it the screens show
};

// Everything one run holds; created at the start and dropped at the end.
struct RunState {
  RunConfig config;
  ScoreLines scoreLines;
  ScoreBoard scoreBoard;
  // What a stage noticed and went on past, in the words the program prints after
  // "brellnx: warning: ". The run reports them after each stage and empties the list.
  std::vector<std::string> warnings;
  // What is in order but shows otherwise than it stands: a text that the screens cut. --check
  // prints each after "brellnx: note: "; a run prints none, so the words are made only then.
  std::vector<CutNote> notes;
  // Each input file read, in order.
  std::vector<InputRead> inputs;
};

}  // namespace brellnx

#endif  // BRELLNX_COMMON_RUN_STATE_H_
