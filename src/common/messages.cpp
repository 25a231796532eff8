#include "common/messages.h"

#include "common/terminal_text.h"

namespace brellnx {

// --- How a line is reported on standard error ---

namespace {

// The program's name before `text`, as one line on standard error.
std::string reportLine(std::string_view text) { return "brellnx: " + std::string(text) + "\n"; }

}  // namespace

std::string failureLine(std::string_view why) { return reportLine(why); }

std::string warningLine(std::string_view warning) {
  return reportLine("warning: " + std::string(warning));
}

std::string noteLine(std::string_view note) { return reportLine("note: " + std::string(note)); }

std::string inFile(std::string_view file, std::string_view text) {
  return std::string(file) + ": " + std::string(text);
}

// --- Failures of the input files ---

std::string emptyFile(std::string_view file) { return inFile(file, "the file is empty"); }

std::string itemTooLong(std::string_view file, std::size_t longest) {
  return inFile(file, "an item is longer than " + std::to_string(longest) + " characters");
}

std::string lineTooLong(std::string_view file, std::size_t longest) {
  return inFile(file, "a line is longer than " + std::to_string(longest) + " characters");
}

std::string inputNotFound(const std::string& name, const std::string& where,
                          std::string_view reason) {
  return "cannot open " + quoted(name) + " in " +
         (where.empty() ? "the current directory" : quoted(where)) + ": " + std::string(reason);
}

std::string hiddenExtensionHint(const std::string& found, const std::string& name,
                                std::string_view renameAdvice) {
  return "; " + quoted(found) +
         " is there, a name whose extension an editor added and the system may hide: rename it "
         "to " +
         quoted(name) + " " + std::string(renameAdvice);
}

// "'A' is", "'A' and 'B' are", "'A', 'B' and 'C' are", then the remedy.
std::string otherCaseHint(const std::vector<std::string>& names, const std::string& name) {
  std::string text = "; ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " and " : ", ";
    text += quoted(names[i]);
  }
  return text + (names.size() == 1 ? " is" : " are") +
         " there, but letter case counts in names here: rename " +
         (names.size() == 1 ? "it to " : "one of them to ") + quoted(name);
}

// --- Input files' warnings and notes ---

namespace {

// `value` in single quotes with `more` before the closing one, made safe for the terminal and
// in its character set, so that the text stays one plain line and acts on nothing.
std::string quotedData(std::string_view value, std::string_view more) {
  std::string text = "'";
  text += shownData(value);
  text += more;
  text += '\'';
  return text;
}

std::string numbered(std::string_view what, std::size_t number) {
  std::string text(what);
  text += ' ';
  text += std::to_string(number);
  return text;
}

std::string crLfLineEnds(std::string_view advice) {
  return "give the file CR LF line ends (safe to repeat) " + std::string(advice);
}

std::string otherCharacterSet(std::string_view where, std::string_view name,
                              std::string_view advice) {
  return std::string(where) + " holds text that looks like " + std::string(name) +
         ", which callers' code page 437 shows as other characters; convert the file from " +
         std::string(name) + " to code page 437, once, " + std::string(advice);
}

}  // namespace

std::string excerpt(std::string_view value) {
  constexpr std::size_t kShown = 24;
  return value.size() > kShown ? quotedData(value.substr(0, kShown), "...") : quotedData(value, "");
}

std::string lineNumbered(std::size_t number) { return numbered("line", number); }

std::string numberList(std::string_view what, const std::vector<std::size_t>& numbers) {
  std::string text(what);
  if (numbers.size() > 1) text += 's';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += i == 0 ? " " : i + 1 == numbers.size() ? " and " : ", ";
    text += std::to_string(numbers[i]);
  }
  return text;
}

std::string loneLineFeeds(std::size_t line, std::string_view advice) {
  return lineNumbered(line) +
         " holds line feeds without carriage returns, so its lines read as one; " +
         crLfLineEnds(advice);
}

std::string loneCarriageReturn(std::size_t line, std::string_view advice) {
  return lineNumbered(line) +
         " ends with a carriage return that no line feed follows (a file converted twice, or "
         "old Mac line ends), so an empty line or item follows it; " +
         crLfLineEnds(advice);
}

std::string byteOrderMark(std::string_view advice) {
  return "the file starts with a UTF-8 byte-order mark, which callers see as three odd "
         "characters: it was saved as UTF-8; remove the mark and convert the file from UTF-8 to "
         "code page 437, once, " +
         std::string(advice);
}

std::string utf8Text(std::string_view where, std::string_view advice) {
  return otherCharacterSet(where, "UTF-8", advice);
}

std::string windows1252Text(std::string_view where, std::string_view advice) {
  return otherCharacterSet(where, "Windows-1252", advice);
}

std::string mixedText(std::string_view utf8Where, std::string_view otherWhere,
                      std::string_view advice) {
  return std::string(utf8Where) + " holds text that looks like UTF-8, and " +
         std::string(otherWhere) +
         " text in code page 437 (an edit made in a UTF-8 editor), so converting the whole file "
         "would stop at the first code page 437 letter; convert only the lines that are UTF-8, "
         "once, " +
         std::string(advice);
}

std::string entangledText(std::string_view bothWhere, std::string_view utf8Where,
                          std::string_view otherWhere) {
  std::string text = std::string(bothWhere) +
                     " mixes UTF-8 and code page 437 text (an edit made in a UTF-8 editor), so no "
                     "command can tell which of its characters to convert";
  if (!utf8Where.empty()) text += "; UTF-8 stands on " + std::string(utf8Where);
  if (!otherWhere.empty())
    text += (utf8Where.empty() ? "; code page 437 stands on " : ", and code page 437 on ") +
            std::string(otherWhere);
  return text +
         "; retype the letters outside ASCII on those lines in an editor set to code page 437";
}

namespace {

std::string utf16Text(std::string_view kind, std::string_view advice) {
  return "the file is saved as UTF-16 (" + std::string(kind) +
         "), two bytes to a character, which is read here as a NUL byte beside each letter and "
         "line ends out of place; convert it to code page 437 with CR LF line ends, once, " +
         std::string(advice);
}

}  // namespace

std::string utf16WithMarkText(std::string_view advice) {
  return utf16Text("with a byte-order mark", advice);
}

std::string utf16LittleEndianText(std::string_view advice) {
  return utf16Text("little-endian", advice);
}

std::string utf16BigEndianText(std::string_view advice) { return utf16Text("big-endian", advice); }

std::string cutText(std::string_view where, std::string_view value, std::size_t width) {
  return std::string(where) + ", " + excerpt(value) + ", shows as its first " +
         std::to_string(width) + " characters, " + quotedData(value.substr(0, width), "");
}

// --- The configuration ---

std::string itemsMissing(std::string_view file, std::size_t found) {
  return std::string(file) + " holds " + std::to_string(found) + (found == 1 ? " item" : " items") +
         "; five are needed: the board's name, a spare item, the MONO screen's path, the ANSI "
         "screen's path and the \"Scores from\" text";
}

std::string longQuote(std::size_t item, std::size_t openLine, std::size_t closeLine,
                      std::string_view value) {
  const std::string named = numbered("item", item);
  std::string text = named + "'s double quote on line " + std::to_string(openLine);
  if (closeLine == 0) {
    text += " is never closed, so " + named + " is read as " + excerpt(value) +
            ", the rest of the file included";
  } else {
    text += " is not closed on that line but on line " + std::to_string(closeLine) + ", so " +
            named + " is read as " + excerpt(value) + ", the lines between included";
  }
  return text + "; close the quote on the line where it opens";
}

std::string sixthItem(std::string_view value) {
  return "it holds a sixth item, " + excerpt(value) +
         ", so an unquoted comma has probably moved the items down one place; put an item that "
         "holds a comma in double quotes";
}

namespace {
constexpr std::string_view kOrdinaryCharacters =
    "a backslash and a drive letter are ordinary characters of a name here, so ";
}  // namespace

std::string windowsScreenPaths(const std::string& monoPath, const std::string& ansiPath,
                               const std::string& monoPlace, const std::string& ansiPlace) {
  return "items 3 and 4, the screens' paths " + quoted(monoPath) + " and " + quoted(ansiPath) +
         ", look like Windows paths, but " + std::string(kOrdinaryCharacters) + "they name " +
         quoted(monoPlace) + " and " + quoted(ansiPlace) +
         "; write them with / between directories and no drive letter";
}

std::string windowsScreenPath(bool mono, const std::string& path, const std::string& place) {
  return std::string(mono ? "item 3, the MONO screen's path " : "item 4, the ANSI screen's path ") +
         quoted(path) + ", looks like a Windows path, but " + std::string(kOrdinaryCharacters) +
         "it names " + quoted(place) + "; write it with / between directories and no drive letter";
}

std::string longBoardName(std::size_t length, std::size_t widest) {
  return "item 1, the board's name, is " + std::to_string(length) +
         " characters long, so line 1 of the screens is wider than 80 columns and callers' "
         "terminals wrap it; keep it to " +
         std::to_string(widest) + " characters";
}

// --- The score data ---

std::string teamAndScoreOnOneLine(std::size_t line, std::string_view value) {
  return lineNumbered(line) + " holds a team and its score on one line, " + excerpt(value) +
         "; put the team's name on one line and its score on the next";
}

std::string scoreWithNote(std::size_t line, std::string_view value, std::string_view shown) {
  return lineNumbered(line) + " holds a score with a note, " + excerpt(value) +
         ", which does not fit in three characters and shows as " + excerpt(shown) +
         "; keep each score to three characters at most";
}

std::string longScore(std::size_t line, std::string_view value) {
  return lineNumbered(line) + " holds a score of more than three characters, " + excerpt(value) +
         ", which is cut; the lines have probably slipped by one (an empty line, or a team where "
         "a score belongs)";
}

std::string slipStartsAt(std::size_t line, std::string_view value) {
  return lineNumbered(line) + ", " + excerpt(value) +
         ", is where the lines slip by one, so that teams stand where scores belong and scores "
         "where teams belong; delete it if it is one too many, or add the missing line before "
         "it";
}

std::string tabInLine(std::size_t line) {
  return lineNumbered(line) +
         " holds a TAB, which breaks the columns on every caller's screen; use spaces";
}

std::string moreThanTwelveGames() {
  return "the file holds more than twelve games; the lines after line 48 are not shown";
}

// --- Failures of the terminal, the memory and the system ---

std::string outOfMemory() { return "out of memory"; }

std::string internalError(std::string_view what) { return "internal error: " + std::string(what); }

std::string unnamedSystemError(unsigned long code) {
  return "system error " + std::to_string(code);
}

std::string fileFailure(std::string_view operation, const std::string& path,
                        std::string_view purpose, std::string_view reason, std::string_view note) {
  std::string message = "cannot " + std::string(operation) + " " + quoted(path) +
                        std::string(purpose) + ": " + std::string(reason);
  if (!note.empty()) message.append(" ").append(note);
  return message;
}

std::string heldNote(unsigned long long size) {
  if (size == 0) return "(the file is now empty)";
  return "(the file now holds its first " + std::to_string(size) +
         (size == 1 ? " byte" : " bytes") + " and ends mid-screen)";
}

std::string isAFileNote(const std::string& directory) {
  return "(" + quoted(directory) + " is a file)";
}

std::string noDirectoryNote(const std::string& directory) {
  return "(there is no directory " + quoted(directory) + ")";
}

std::string fifoWithoutReader(const std::string& path) {
  return quoted(path) + " is a FIFO that nothing reads now; a run waits there until a reader comes";
}

std::string emptyScreenItem(std::string_view item) {
  return "brellnx.cfg: " + std::string(item) +
         ", is empty; give the path of the file to write it to";
}

std::string emptyScreenPath() { return "cannot create a screen file: its path is empty"; }

std::string dosDeviceName(const std::string& path) {
  return "cannot create " + quoted(path) + ": names a DOS device, which is not here";
}

std::string screenIsAnInput(std::string_view screen, const std::string& path, std::string_view role,
                            std::string_view input) {
  return std::string(screen) + " " + quoted(path) + " is " + std::string(role) + " " +
         std::string(input);
}

std::string sharedScreenFile(const std::string& path) {
  return "brellnx.cfg: items 3 and 4 name the same file, " + quoted(path) +
         ", which then holds only the ANSI screen, so callers of the plain screen get escape "
         "codes; give each screen a path of its own";
}

std::string standardStreamIsAnInput(std::string_view stream, std::string_view role,
                                    std::string_view input) {
  return std::string(stream) + " is " + std::string(role) + " " + std::string(input) +
         ", which a run never writes: send it elsewhere; nothing was read or written";
}

std::string inputChanged(std::string_view file) {
  return std::string(file) +
         " changed while it was being read; the screens show the version read, and a run again "
         "will show the change";
}

std::string standardOutputFailure(std::string_view reason) {
  return "cannot write to standard output: " + std::string(reason);
}

std::string cursorOutside(int row, int column, int rows, int columns) {
  return "cannot place the cursor at row " + std::to_string(row) + ", column " +
         std::to_string(column) + ": the screen has " + std::to_string(rows) + " rows of " +
         std::to_string(columns) + " columns";
}

std::string terminalTooSmall(int columns, int rows, int leastColumns, int leastRows,
                             int designedColumns, int designedRows) {
  return "the terminal has " + std::to_string(columns) + " columns and " + std::to_string(rows) +
         " rows; the banner needs at least " + std::to_string(leastColumns) + " columns and " +
         std::to_string(leastRows) + " rows (" + std::to_string(designedColumns) + " by " +
         std::to_string(designedRows) +
         " to be drawn as designed); run it in a larger window, or with no terminal, as cron "
         "and systemd do";
}

// --- The check ---

std::string checkReport(const std::string& monoPath, const std::string& ansiPath) {
  return "A run would write the MONO screen to " + quoted(monoPath) + " and the ANSI screen to " +
         quoted(ansiPath) + ".\n";
}

// --- The lock ---

namespace {

std::string directoryNamed(const std::string& directory) {
  return quoted(directory.empty() ? "." : directory);
}

// " (process 4242)", or nothing where the system does not tell.
std::string holderText(std::optional<long long> holder) {
  return holder ? " (process " + std::to_string(*holder) + ")" : "";
}

}  // namespace

std::string waitingForTheRun(const std::string& directory, std::optional<long long> holder,
                             long long seconds) {
  return reportLine("waiting for the run in progress in " + directoryNamed(directory) +
                    holderText(holder) + " to end, for at most " + std::to_string(seconds) +
                    " seconds");
}

std::string gaveUpWaiting(const std::string& directory, std::optional<long long> holder,
                          long long seconds) {
  return "another run" + holderText(holder) + " has held the directory " +
         directoryNamed(directory) + " for " + std::to_string(seconds) +
         " seconds; this run gave up and wrote nothing";
}

std::string runsWithoutTheLock(std::string_view failure) {
  return std::string(failure) +
         "; this run goes on without the lock, and a run there at the same time can mix its "
         "screens with this one's";
}

// --- The command line and the help ---

namespace {

std::string refused(std::string_view what, std::string_view word, std::string_view why) {
  return failureLine(std::string(what) + " " + quoted(std::string(word)) + "; " + std::string(why) +
                     " (see brellnx --help)");
}

}  // namespace

std::string usage() {
  return R"(Usage: brellnx
       brellnx --check | --help | --version

Writes the sports-results bulletins of a bulletin board. brellnx reads brellnx.cfg
(the board's name, a spare item, the paths of the two screens and the "Scores from"
text) and brellnx.dat (up to twelve games: team, score, team, score, one to a line)
from the current directory, and writes the plain (MONO) screen and the ANSI screen to
the paths that brellnx.cfg names. It never changes brellnx.cfg or brellnx.dat. Both
are text in code page 437 with CR LF line ends.

Options:
  --check    read brellnx.cfg and brellnx.dat as a run does, print every warning, show
             the screen callers see and name the files a run would write; write
             nothing. On a terminal that shows colours the screen is the ANSI one as
             a caller's terminal draws it; redirected, with TERM=dumb or with
             NO_COLOR set, the MONO one as a run writes it. Data that would act on
             the terminal shows as glyphs or escapes.
             It opens each screen as a run would, changing nothing, and fails
             exactly where a run here would, apart from what no check can know in
             advance, which passes: a FIFO whose reader may come later (noted), a
             disk that fills or a quota reached during the run, and a name that
             the file system refuses only when the file is created
  --help     show this help and exit; -h, -? and /? do the same
  --version  show the version and exit

Exit status:
  0  both screens were written (with --check: a run would write them)
  1  the run failed (would fail); one line on standard error says what failed and why
  2  the command line was not understood
  A break (Ctrl-C) ends the run by SIGINT; SIGTERM and SIGHUP end it quietly by the
  same signal.

The manual page tells more: man brellnx
)";
}

std::string versionLine(std::string_view version) {
  return "brellnx " + std::string(version) + "\n";
}

std::string unknownOption(std::string_view word) {
  return refused("unknown option", word, "the options are --check, --help and --version");
}

std::string unexpectedOperand(std::string_view word) {
  return refused("unexpected argument", word,
                 "brellnx takes no operand: it reads brellnx.cfg and brellnx.dat in the current "
                 "directory");
}

std::string oneOptionAtATime(std::string_view word) {
  return refused("unexpected argument", word, "brellnx takes one option at a time");
}

std::string optionTakesNoOperand(std::string_view option, std::string_view word) {
  return refused("unexpected argument", word, std::string(option) + " takes no operand");
}

// --- Advice ---

std::string withThisCommand(std::string_view command) {
  return "with this command: " + std::string(command);
}

std::string withThisCommandInPowerShell(std::string_view command) {
  return "with this command in PowerShell, in the file's folder: " + std::string(command);
}

}  // namespace brellnx
