#include "input/scores.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error.h"
#include "common/messages.h"
#include "input/encodings.h"
#include "input/mend.h"
#include "input/remedies.h"
#include "input/text_reader.h"

namespace brellnx {
namespace {

// A file that ends before line 48 leaves the later lines empty; one with no line is a failure.
void readLines(ScoreLines& lines, TextReader& reader, StopCheck& stops) {
  for (std::size_t number = 1; number <= kScoreLineCount; ++number) {
    stops.check(Checkpoint::kBeforeRead);
    std::optional<std::string> line = reader.readLine();
    if (!line && number == 1) throw RunError(emptyFile(reader.path()));
    if (!line) return;
    lines.line(number) = std::move(*line);
  }
}

// The first line, from `first` on in steps of `step` up to `last`, for which `slipped` holds;
// 0 when none.
template <typename Slipped>
std::size_t firstLine(const ScoreLines& lines, std::size_t first, std::size_t step, Slipped slipped,
                      std::size_t last = kScoreLineCount) {
  for (std::size_t number = first; number <= last; number += step) {
    if (slipped(lines.line(number))) return number;
  }
  return 0;
}

// What a line's text says of the place it belongs in.
enum class LineKind {
  kEmpty,   // spaces or nothing: an empty team of an empty game, or a score not yet in
  kDigits,  // digits alone: a score, whatever its length
  kName,    // more than three characters with a letter among them: a team
  kOther,   // the rest, such as BOS, OT or 21-14: either, though more like a team
};

bool letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

// The line without its leading and trailing spaces.
std::string_view trimmed(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return line.substr(start, line.find_last_not_of(' ') + 1 - start);
}

// A team and its score on one line: a name, a comma, then a score of one to three digits
// (Green Bay,27). Read from the end, where the score stands, so that a line without one is
// told at its last few characters.
bool teamAndScore(std::string_view line) {
  line = line.substr(0, line.find_last_not_of(' ') + 1);
  std::size_t at = line.size();
  while (at > 0 && line.size() - at <= Score::width() && digit(line[at - 1])) --at;
  const std::size_t digits = line.size() - at;
  if (digits == 0 || digits > Score::width()) return false;
  while (at > 0 && line[at - 1] == ' ') --at;
  if (at == 0 || line[at - 1] != ',') return false;
  const std::string_view team = line.substr(0, at - 1);
  return std::any_of(team.begin(), team.end(), letter);
}

// A score with a note that makes it longer than a score's three characters: digits, a space
// and a word (27 OT), or a result with a slash and no space (F/OT, F/2OT).
bool scoredWithNote(std::string_view line) {
  line = trimmed(line);
  if (line.size() <= Score::width()) return false;
  const auto word = std::find_if_not(line.begin(), line.end(), digit);
  if (word != line.begin()) return word != line.end() && *word == ' ';
  constexpr std::size_t kLongestResult = 6;
  return line.size() <= kLongestResult && line.find('/') != std::string_view::npos &&
         line.find(' ') == std::string_view::npos;
}

LineKind kindOf(std::string_view line) {
  line = trimmed(line);
  if (line.empty()) return LineKind::kEmpty;
  if (line.find_first_not_of("0123456789") == std::string_view::npos) return LineKind::kDigits;
  // Neither says which place it stands in: each has its own warning.
  if (scoredWithNote(line) || teamAndScore(line)) return LineKind::kOther;
  if (line.size() > Score::width() && std::any_of(line.begin(), line.end(), letter))
    return LineKind::kName;
  return LineKind::kOther;
}

bool teamSlot(std::size_t number) { return number % 2 == 1; }

bool decisive(LineKind kind) { return kind == LineKind::kDigits || kind == LineKind::kName; }

// A line that says where it belongs, in the place of the other kind.
bool outOfPlace(LineKind kind, std::size_t number) {
  return kind == (teamSlot(number) ? LineKind::kDigits : LineKind::kName);
}

// How badly a line that says nothing of its place fits as a team or as a score.
int misfit(LineKind kind, bool asTeam) {
  if (kind == LineKind::kEmpty) return asTeam ? 1 : 0;
  if (kind == LineKind::kOther) return asTeam ? 0 : 1;
  return 0;
}

using LineKinds = std::array<LineKind, kScoreLineCount + 1>;  // numbered from 1

// Where between the decisive lines `before` (in its place, or 0) and `outOf` (out of it) the
// slip starts: the line from which the lines between fit best read one place off, an empty
// line there being the line added. Of equals, an empty line, and then the latest.
std::size_t startBetween(const LineKinds& kinds, std::size_t before, std::size_t outOf) {
  std::size_t best = outOf;
  int bestScore = 0;
  for (std::size_t start = outOf; start > before; --start) {
    const bool added = kinds[start] == LineKind::kEmpty;
    int total = 0;
    for (std::size_t number = before + 1; number < outOf; ++number) {
      if (number != start || !added)
        total += misfit(kinds[number], teamSlot(number) != (number >= start));
    }
    const int score = 2 * total - (added ? 1 : 0);
    if (start == outOf || score < bestScore) {
      best = start;
      bestScore = score;
    }
  }
  return best;
}

// The first of `numbers` after its `i`th for which `wanted` holds; 0 when none.
template <typename Wanted>
std::size_t nextOf(const std::vector<std::size_t>& numbers, std::size_t i, Wanted wanted) {
  for (std::size_t j = i + 1; j < numbers.size(); ++j) {
    if (wanted(numbers[j])) return numbers[j];
  }
  return 0;
}

bool holds(const std::string& line, char c) { return line.find(c) != std::string::npos; }

using Warn = std::function<void(const std::string&)>;

// Notes line ends that went wrong, and returns the last line whose place can be trusted: the
// lines that LFs joined and those after a lone CR have moved, which that warning says.
std::size_t noteLineEnds(const ScoreLines& lines, const TextReader& reader, const Warn& warn) {
  std::size_t trusted = kScoreLineCount;
  if (const auto n = firstLine(lines, 1, 1, [](const auto& l) { return holds(l, '\n'); })) {
    warn(loneLineFeeds(n, warningAdvice(Remedy::kCrLfLineEnds, reader.path())));
    trusted = n - 1;
  }
  if (const std::size_t n = reader.firstLoneCarriageReturnLine()) {
    warn(loneCarriageReturn(n, warningAdvice(Remedy::kCrLfLineEnds, reader.path())));
    trusted = std::min(trusted, n);
  }
  return trusted;
}

// A byte-order mark says the file is UTF-8, and its remedy converts all of it.
void noteCharacterSets(const ScoreLines& lines, const std::string& file, const Warn& warn) {
  if (startsWithByteOrderMark(lines.line(1))) {
    warn(byteOrderMark(warningAdvice(Remedy::kFromUtf8AndMark, file)));
    return;
  }
  // Lines of UTF-8 among lines of code page 437, which one conversion of the whole file cannot
  // mend: each line's kind, and the lines that hold both.
  std::vector<std::size_t> utf8Lines, otherLines, bothLines;
  for (std::size_t n = 1; n <= kScoreLineCount; ++n) {
    const HighBytes kind = highBytesIn(lines.line(n));
    if (kind == HighBytes::kUtf8) utf8Lines.push_back(n);
    if (kind == HighBytes::kOther) otherLines.push_back(n);
    if (kind == HighBytes::kBoth) bothLines.push_back(n);
  }
  if (!bothLines.empty()) {
    warn(entangledText(numberList("line", bothLines),
                       utf8Lines.empty() ? "" : numberList("line", utf8Lines),
                       otherLines.empty() ? "" : numberList("line", otherLines)));
  } else {
    // The mend is offered only where it converts every such line: a code page 437 line that is
    // also UTF-8 ("\xC8\x82", U+0202) it leaves as it is.
    const bool mended = std::all_of(utf8Lines.begin(), utf8Lines.end(),
                                    [&](std::size_t n) { return mendConvertsLine(lines.line(n)); });
    const auto advice = [&](Remedy remedy) {
      return mended ? warningAdvice(remedy, file) : remedyAdvice(remedy, file);
    };
    if (!utf8Lines.empty() && !otherLines.empty()) {
      warn(mixedText(lineNumbered(utf8Lines.front()), lineNumbered(otherLines.front()),
                     advice(Remedy::kFromUtf8ByLine)));
    } else if (!utf8Lines.empty()) {
      warn(utf8Text(lineNumbered(utf8Lines.front()), advice(Remedy::kFromUtf8)));
    }
  }
  const auto windows1252 = [](const std::string& text) { return looksLikeWindows1252(text); };
  if (const auto n = firstLine(lines, 1, 1, windows1252)) {
    warn(windows1252Text(lineNumbered(n), warningAdvice(Remedy::kFromWindows1252, file)));
  }
}

// A slip up to line `trusted`, and a score that is cut where the lines are still in place. A
// team and its score on one line moves every line after it, so the lines after it are not
// looked at for a slip: its warning says what to mend.
void notePlaces(const ScoreLines& lines, std::size_t trusted, const Warn& warn) {
  const auto joined = [](const std::string& line) { return teamAndScore(line); };
  if (const auto n = firstLine(lines, 1, 1, joined, trusted)) {
    warn(teamAndScoreOnOneLine(n, lines.line(n)));
    trusted = n - 1;
  }
  const std::size_t slip = findSlip(lines, trusted);
  const std::size_t inPlace = slip != 0 ? slip - 1 : trusted;
  const auto noted = [](const std::string& score) { return scoredWithNote(score); };
  if (const auto n = firstLine(lines, 2, 2, noted, inPlace)) {
    warn(scoreWithNote(n, lines.line(n), lines.line(n).substr(0, Score::width())));
  }
  const auto tooLong = [](const std::string& score) {
    return longerThan(score, Score::width()) && !scoredWithNote(score);
  };
  if (const auto n = firstLine(lines, 2, 2, tooLong, inPlace)) {
    warn(longScore(n, lines.line(n)));
  }
  if (slip != 0) {
    warn(slipStartsAt(slip, lines.line(slip)));
  }
}

// What leaves screens that look wrong to callers while the run goes on: each kind once, at
// its first line. Text after line 48 is looked for through blank lines, as far as one line
// may be long, and never in a read of the rest.
void noteSlips(RunState& state, TextReader& reader, StopCheck& stops) {
  const ScoreLines& lines = state.scoreLines;
  const Warn warn = [&](const std::string& text) {
    state.warnings.push_back(inFile(reader.path(), text));
  };
  // Every line of a UTF-16 file reads wrong, and its conversion mends all that at once.
  if (const Utf16 order = utf16In(reader.firstBytes()); order != Utf16::kNone) {
    warn(utf16Warning(order, reader.path()));
    return;
  }
  const std::size_t trusted = noteLineEnds(lines, reader, warn);
  noteCharacterSets(lines, reader.path(), warn);
  notePlaces(lines, trusted, warn);
  if (const auto n = firstLine(lines, 1, 1, [](const auto& l) { return holds(l, '\t'); })) {
    warn(tabInLine(n));
  }

  // After a short file the end is known already, and this reads nothing. A lone CR has moved
  // the lines after it down, which its own warning says: the lines past 48 are that same cause.
  stops.check(Checkpoint::kBeforeRead);
  if (reader.firstLoneCarriageReturnLine() == 0 && reader.textAhead(TextReader::kMaxLength)) {
    warn(moreThanTwelveGames());
  }
}

// Notes each team's name that the screens cut.
void noteCuts(RunState& state, const std::string& path) {
  for (std::size_t number = 1; number <= kScoreLineCount; number += 2) {
    const std::string& team = state.scoreLines.line(number);
    if (longerThan(team, TeamName::width()))
      state.notes.push_back({.file = path,
                             .where = lineNumbered(number),
                             .value = std::string(cutTextPart(team, TeamName::width())),
                             .width = TeamName::width()});
  }
}

}  // namespace

std::size_t findSlip(const ScoreLines& lines, std::size_t last) {
  LineKinds kinds{};
  std::vector<std::size_t> decisiveLines;
  for (std::size_t number = 1; number <= last; ++number) {
    kinds[number] = kindOf(lines.line(number));
    if (decisive(kinds[number])) decisiveLines.push_back(number);
  }
  for (std::size_t i = 0; i < decisiveLines.size(); ++i) {
    const std::size_t number = decisiveLines[i];
    if (!outOfPlace(kinds[number], number)) continue;
    // One line out of place is an odd team or score. The next line that says where it
    // belongs, or the next of the same kind, must be out of place too: scores in the teams'
    // places twice are a slip even with lines in place between them (a line added after
    // every line). Digits in a team's place with no digits after them are a score too many,
    // whatever names follow.
    const auto misplaced = [&](std::size_t n) { return n != 0 && outOfPlace(kinds[n], n); };
    const std::size_t next = nextOf(decisiveLines, i, [](std::size_t) { return true; });
    const std::size_t nextAlike =
        nextOf(decisiveLines, i, [&](std::size_t n) { return kinds[n] == kinds[number]; });
    const bool confirmed = misplaced(next) || misplaced(nextAlike) ||
                           (nextAlike == 0 && kinds[number] == LineKind::kDigits);
    if (confirmed) return startBetween(kinds, i == 0 ? 0 : decisiveLines[i - 1], number);
  }
  return 0;
}

void readScores(RunState& state, FileSystem& files, StopCheck& stops) {
  TextReader reader(files, kScoreFile);
  readLines(state.scoreLines, reader, stops);
  noteSlips(state, reader, stops);
  noteCuts(state, reader.path());
  reader.close();

  for (std::size_t i = 1; i <= kEntryCount; ++i) {
    ScoreEntry& entry = state.scoreBoard.entry(i);
    entry.teamName.store(state.scoreLines.line(2 * i - 1));
    entry.score.store(state.scoreLines.line(2 * i));
  }
}

}  // namespace brellnx
