#include "input/scores.h"

#include <string>

#include "input/notices.h"
#include "input/text_reader.h"

namespace brellnx {
namespace {

void readLines(ScoreLines& lines, TextReader& reader, BreakCheck& breaks) {
  breaks.check(Checkpoint::kBeforeRead);
  try {
    // The first line is read without looking for the end, so an empty file fails here.
    lines.line(1) = reader.readLine();
  } catch (const TextReader::NothingLeft&) {
    throw RunError(reader.path() + ": the file is empty");
  }
  for (std::size_t number = 2; number <= kScoreLineCount; ++number) {
    breaks.check(Checkpoint::kBeforeRead);
    if (reader.atEnd()) return;
    lines.line(number) = reader.readLine();
  }
}

// Unix line ends make one line of many, and text after line 48 is never shown: both leave
// screens that look wrong to callers, so the sysop hears of them.
void noteSlips(RunState& state, TextReader& reader, BreakCheck& breaks) {
  for (std::size_t number = 1; number <= kScoreLineCount; ++number) {
    if (state.scoreLines.line(number).find('\n') != std::string::npos) {
      state.warnings.push_back(reader.path() + ": " + loneLineFeeds(number));
      break;
    }
  }
  // After a short file the end is known already, and this reads nothing.
  breaks.check(Checkpoint::kBeforeRead);
  if (!reader.atEnd()) {
    state.warnings.push_back(reader.path() +
                             ": the file holds more than twelve games; the lines after line 48 "
                             "are not shown");
  }
}

}  // namespace

void readScores(RunState& state, FileSystem& files, BreakCheck& breaks) {
  TextReader reader(files, kScoreFile);
  readLines(state.scoreLines, reader, breaks);
  noteSlips(state, reader, breaks);
  reader.close();

  for (std::size_t i = 1; i <= kEntryCount; ++i) {
    ScoreEntry& entry = state.scoreBoard.entry(i);
    entry.teamName.store(state.scoreLines.line(2 * i - 1));
    entry.score.store(state.scoreLines.line(2 * i));
  }
}

}  // namespace brellnx
