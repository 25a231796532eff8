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

// The first line, from `first` on in steps of `step`, for which `slipped` holds; 0 when none.
template <typename Slipped>
std::size_t firstLine(const ScoreLines& lines, std::size_t first, std::size_t step,
                      Slipped slipped) {
  for (std::size_t number = first; number <= kScoreLineCount; number += step) {
    if (slipped(lines.line(number))) return number;
  }
  return 0;
}

bool holds(const std::string& line, char c) { return line.find(c) != std::string::npos; }

// What leaves screens that look wrong to callers while the run goes on: each kind once, at
// its first line. Text after line 48 is looked for through blank lines, as far as one line
// may be long, and never in a read of the rest.
void noteSlips(RunState& state, TextReader& reader, BreakCheck& breaks) {
  const ScoreLines& lines = state.scoreLines;
  const auto warn = [&](const std::string& text) {
    state.warnings.push_back(reader.path() + ": " + text);
  };
  const auto line = [](std::size_t number) { return "line " + std::to_string(number); };

  if (const auto n = firstLine(lines, 1, 1, [](const auto& l) { return holds(l, '\n'); })) {
    warn(loneLineFeeds(n));
  }
  if (const std::size_t n = reader.firstLoneCarriageReturnLine()) warn(loneCarriageReturn(n));
  if (startsWithByteOrderMark(lines.line(1))) warn(byteOrderMark());
  const auto utf8 = [](const std::string& text) { return looksLikeUtf8(text); };
  if (const auto n = firstLine(lines, 1, 1, utf8)) warn(utf8Text(line(n)));
  const auto windows1252 = [](const std::string& text) { return looksLikeWindows1252(text); };
  if (const auto n = firstLine(lines, 1, 1, windows1252)) warn(windows1252Text(line(n)));
  // A score is cut to three characters; a longer one usually means that the lines slipped.
  const auto longScore = [](const std::string& score) {
    return score.find_last_not_of(' ') + 1 > Score::width();
  };
  if (const auto n = firstLine(lines, 2, 2, longScore)) {
    warn(line(n) + " holds a score of more than three characters, " + excerpt(lines.line(n)) +
         ", which is cut; the lines have probably slipped by one (an empty line, or a team "
         "where a score belongs)");
  }
  if (const auto n = firstLine(lines, 1, 1, [](const auto& l) { return holds(l, '\t'); })) {
    warn(line(n) + " holds a TAB, which breaks the columns on every caller's screen; use spaces");
  }

  // After a short file the end is known already, and this reads nothing.
  breaks.check(Checkpoint::kBeforeRead);
  if (reader.textAhead(TextReader::kMaxLength)) {
    warn("the file holds more than twelve games; the lines after line 48 are not shown");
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
