#ifndef BRELLNX_COMMON_MESSAGES_H_
#define BRELLNX_COMMON_MESSAGES_H_

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brellnx {

// Every text the program prints, apart from the console's own texts and the screens' contents,
// so that all of its words can be read in one place and kept alike. The words stand in one
// table in messages.cpp, listed by messageCatalogue(); each function below takes the parts
// that vary, fills them into its message and gives the whole text. A path or a piece of the
// data in a text goes through quoted() or excerpt(), which make it safe for the terminal.

// One message of the table: the name the code gives it, and its text, in which each {name}
// stands for a part that varies. Some texts are parts of others ("line {number}").
struct MessageTemplate {
  std::string_view name;
  std::string_view text;
};
// Every message, in the table's order; src/common/messages.txt lists the same, for people.
std::span<const MessageTemplate> messageCatalogue();

// --- How a line is reported on standard error ---

// "brellnx: " and the failure `why`, one line.
std::string failureLine(std::string_view why);
// "brellnx: warning: " and `warning`, one line.
std::string warningLine(std::string_view warning);
// "brellnx: note: " and `note`, one line.
std::string noteLine(std::string_view note);
// A warning, note or failure that belongs to the input file `file`: "brellnx.dat: " and `text`.
std::string inFile(std::string_view file, std::string_view text);

// --- Failures of the input files ---

// The score file holds nothing.
std::string emptyFile(std::string_view file);
// One item or one line of `file` runs past the longest text a read collects, `longest`.
std::string itemTooLong(std::string_view file, std::size_t longest);
std::string lineTooLong(std::string_view file, std::size_t longest);
// An input file that is not in the directory `where` ("" for the current directory), for the
// system's reason `reason`.
std::string inputNotFound(const std::string& name, const std::string& where,
                          std::string_view reason);
// What the directory holds in its place: `found`, the name with an extension an editor added,
// renamed to `name` by `renameAdvice`; or `names`, the names that differ in letter case alone.
std::string hiddenExtensionHint(const std::string& found, const std::string& name,
                                std::string_view renameAdvice);
std::string otherCaseHint(const std::vector<std::string>& names, const std::string& name);

// --- Input files' warnings and notes ---
// Each names a place in the file ("line 3", "item 1") and ends with the remedy: `advice`, a
// command for the file in this system's own tools ("with this command: ...").

// A value as a warning quotes it: in single quotes, its first 24 characters, made safe for the
// terminal and in its character set (shownData: a line feed or an escape shows as its glyph or
// as "^J", "^["), so that one warning stays one plain line.
std::string excerpt(std::string_view value);

// "line 3".
std::string lineNumbered(std::size_t number);
// "line 3", "lines 3 and 5", "lines 3, 5 and 9": `what` (line or item) for each number.
std::string numberList(std::string_view what, const std::vector<std::size_t>& numbers);
// Line `line` held line feeds that no carriage return came before.
std::string loneLineFeeds(std::size_t line, std::string_view advice);
// Line `line` ended with a carriage return that no line feed followed.
std::string loneCarriageReturn(std::size_t line, std::string_view advice);
// The file starts with a UTF-8 byte-order mark; the remedy converts the whole file.
std::string byteOrderMark(std::string_view advice);
// The text at `where` holds what looks like UTF-8, or like Windows-1252.
std::string utf8Text(std::string_view where, std::string_view advice);
std::string windows1252Text(std::string_view where, std::string_view advice);
// A file that mixes UTF-8 (first at `utf8Where`) with code page 437 (first at `otherWhere`),
// as an edit in a UTF-8 editor leaves it: the remedy converts only the UTF-8 lines.
std::string mixedText(std::string_view utf8Where, std::string_view otherWhere,
                      std::string_view advice);
// The same where a single line or item, `bothWhere`, holds both, so that no command can tell
// its characters apart: the words say which lines are which instead (either may be "").
std::string entangledText(std::string_view bothWhere, std::string_view utf8Where,
                          std::string_view otherWhere);

// The file is UTF-16, which the reader, dropping its NUL bytes, takes for other text with line
// ends out of place: with a byte-order mark, or without one in either byte order.
std::string utf16WithMarkText(std::string_view advice);
std::string utf16LittleEndianText(std::string_view advice);
std::string utf16BigEndianText(std::string_view advice);

// The start of `value` that cutText(where, value, width) quotes, which gives the same note for
// it as for the whole value: what keeps a long text only for that note keeps this much.
std::string_view cutTextPart(std::string_view value, std::size_t width);

// The note for the text at `where`, `value`, which the screens show as its first `width`
// characters: the value as an excerpt, then those characters in full.
std::string cutText(std::string_view where, std::string_view value, std::size_t width);

// --- The configuration ---

// The places of the configuration's texts that callers see, as its warnings name them.
inline constexpr std::string_view kBoardNameItem = "item 1 (the board's name)";
inline constexpr std::string_view kScoresFromItem = "item 5 (the Scores from text)";
// The same, as the note of a cut Scores from text names it.
inline constexpr std::string_view kScoresFromCut = "item 5, the Scores from text";

// The file `file` ends after `found` items of the five, `empty` of them empty (a line of
// blanks).
std::string itemsMissing(std::string_view file, std::size_t found, std::size_t empty);
// Item `item`'s double quote opened on line `openLine` and closed on `closeLine` (0: never), so
// that the item read as `value`; a `path` (a screen's) is quoted as a failure names it.
std::string longQuote(std::size_t item, std::size_t openLine, std::size_t closeLine,
                      std::string_view value, bool path);
// A sixth item, `value`: an unquoted comma probably moved the items down.
std::string sixthItem(std::string_view value);
// `count` items up to the last that holds text, the sixth being `sixth`: all that the file
// holds, or, where the look past the fifth item stopped before the end (not `allSeen`), at
// least as many.
std::string manyItems(std::size_t count, bool allSeen, std::string_view sixth);
// Screen paths written for Windows on a system where they name other files: both, leading to
// `monoPlace` and `ansiPlace`; or one, the MONO screen's when `mono`, leading to `place`.
std::string windowsScreenPaths(const std::string& monoPath, const std::string& ansiPath,
                               const std::string& monoPlace, const std::string& ansiPlace);
std::string windowsScreenPath(bool mono, const std::string& path, const std::string& place);
// The board's name is `length` characters, more than `widest`.
std::string longBoardName(std::size_t length, std::size_t widest);

// --- The score data ---

std::string teamAndScoreOnOneLine(std::size_t line, std::string_view value);
// A score with a note, `value`, which shows as `shown`.
std::string scoreWithNote(std::size_t line, std::string_view value, std::string_view shown);
std::string longScore(std::size_t line, std::string_view value);
std::string slipStartsAt(std::size_t line, std::string_view value);
std::string tabInLine(std::size_t line);
std::string moreThanTwelveGames();

// --- Failures of a file, and what stands in the way ---

// "cannot OPERATION 'PATH'PURPOSE: REASON NOTE": the reason the system's own text, one line,
// the purpose what the operation alone does not say, the note what stands in the way.
std::string fileFailure(std::string_view operation, const std::string& path,
                        std::string_view purpose, std::string_view reason, std::string_view note);
// The purpose of opening a screen.
inline constexpr std::string_view kForWriting = " for writing";
// What a screen file holds after a write to it failed for want of room or by an I/O error, as
// the file itself tells its length, `size`: "(the file is now empty)", or "(the file now holds
// its first N bytes and ends mid-screen)". What a board's callers see depends on how the board
// picks the file up, and is not said.
std::string heldNote(unsigned long long size);
// A file `directory` where a directory should be; the first directory on the way, missing.
std::string isAFileNote(const std::string& directory);
std::string noDirectoryNote(const std::string& directory);
// A screen's path that names a FIFO, which a check never opens: an open would meet a reader
// that waits there, and closing it would hand that reader an end of file.
std::string fifoScreen(const std::string& path);
// A screen file under another program's lease, which a run's open waits on, for at most
// `seconds`; a check never opens it, as any open for writing starts breaking the lease.
std::string leaseOnScreen(const std::string& path, long long seconds);
// The soft limit of processor time was reached (SIGXCPU), and the run gave up at a block.
std::string processorTimeUsedUp();

// --- Screen paths ---

// The screens as the configuration names them, and as a failure names them.
inline constexpr std::string_view kMonoScreenItem = "item 3, the MONO screen's path";
inline constexpr std::string_view kAnsiScreenItem = "item 4, the ANSI screen's path";
inline constexpr std::string_view kMonoScreenName = "the MONO screen";
inline constexpr std::string_view kAnsiScreenName = "the ANSI screen";
// The inputs as a screen written over them names them.
inline constexpr std::string_view kConfigurationFileRole = "the configuration file";
inline constexpr std::string_view kScoreFileRole = "the score file";

// A screen's item `item` is empty.
std::string emptyScreenItem(std::string_view item);
// A screen path that is empty, or that names a DOS device.
std::string emptyScreenPath();
std::string dosDeviceName(const std::string& path);
// The screen `screen` at `path` opens the input `role` `input`: "the MONO screen 'x' is the
// score file brellnx.dat".
std::string screenIsAnInput(std::string_view screen, const std::string& path, std::string_view role,
                            std::string_view input);
// Both screens' paths name one file, `path`, which then holds only the ANSI screen.
std::string sharedScreenFile(const std::string& path);
// Standard output or standard error, `stream`, writes into the input `role` `input` (a shell's
// >> or 1<>), which nothing of a run may change.
std::string standardStreamIsAnInput(std::string_view stream, std::string_view role,
                                    std::string_view input);
inline constexpr std::string_view kStandardOutputName = "standard output";
inline constexpr std::string_view kStandardErrorName = "standard error";

// The input `file` changed while a run or a check read it.
std::string inputChanged(std::string_view file);

// --- Failures of the terminal, the memory and the system ---

// A run that ran out of memory, or met a fault of its own, `what` saying which.
std::string outOfMemory();
std::string internalError(std::string_view what);
// The reason for a failure whose code `code` the system has no text for.
std::string unnamedSystemError(unsigned long code);

// Standard output refused a write, for the system's reason `reason`.
std::string standardOutputFailure(std::string_view reason);
// The console was asked to place its cursor outside its `rows` by `columns`.
std::string cursorOutside(int row, int column, int rows, int columns);
// The terminal is smaller than the banner's `least` (as `designed`: `designedColumns` by
// `designedRows`).
std::string terminalTooSmall(int columns, int rows, int leastColumns, int leastRows,
                             int designedColumns, int designedRows);

// --- The check ---

// The check's last line: where a run would write the screens.
std::string checkReport(const std::string& monoPath, const std::string& ansiPath);

// --- The lock ---

// The directory `directory` ("" for the current one) is held by another run, `holder` its
// process where the system tells; `seconds` is how long a run waits.
std::string waitingForTheRun(const std::string& directory, std::optional<long long> holder,
                             long long seconds);
std::string gaveUpWaiting(const std::string& directory, std::optional<long long> holder,
                          long long seconds);
// What the lock is for, after the failure "cannot lock ...".
inline constexpr std::string_view kLockPurpose = " so that runs there take turns";
// The warning of a lock that could not be taken, `failure` being what failed and why.
std::string runsWithoutTheLock(std::string_view failure);

// --- A screen's turn ---

// Another run holds the screen `screen` ("the MONO screen") at `path`; `seconds` is how long a
// run waits. The first is a whole line, as waitingForTheRun is.
std::string waitingForTheScreen(std::string_view screen, const std::string& path,
                                long long seconds);
std::string gaveUpOnTheScreen(std::string_view screen, const std::string& path, long long seconds);

// --- The command line and the help ---

std::string usage();
std::string versionLine(std::string_view version);
std::string unknownOption(std::string_view word);
std::string unexpectedOperand(std::string_view word);
std::string oneOptionAtATime(std::string_view word);
std::string optionTakesNoOperand(std::string_view option, std::string_view word);

// --- Advice ---

// The end of a warning's remedy: one whole command that can be copied as it stands, typed where
// the program runs, or in PowerShell in the file's folder.
std::string withThisCommand(std::string_view command);
std::string withThisCommandInPowerShell(std::string_view command);

// --- Mending the input files (--fix) ---

// The one sentence that says what changes the input files: a run and --check never do, --fix
// only when asked. The help and the README use it.
std::string promise();
// How --fix is typed: "brellnx --fix", or "brellnx /fix" on Windows.
std::string fixOptionText(bool windows);
// The short advice that ends each warning that --fix can mend, the old file kept as `backup`,
// and the hint of a name that --fix renames.
std::string fixMendsIt(std::string_view command, std::string_view backup);
std::string fixRenamesIt(std::string_view command);
// A warning's command advice, then the advice of --fix.
std::string withFixAdvice(std::string_view advice, std::string_view fix);

// What --fix did to one file, and what it named for the sysop to look at, as its report line
// says it ("brellnx.dat: 2 lines converted from UTF-8, line ends made CR LF; the old file is
// brellnx.dat.bak"). `backup` is empty where the file was not written.
struct FixReportParts {
  std::string_view file;
  std::string renamedFrom;  // "" unless an editor's name was taken back
  bool fromUtf16 = false;
  bool markRemoved = false;
  std::size_t fromUtf8 = 0;
  std::size_t fromWindows1252 = 0;
  bool items = false;  // counted as items (brellnx.cfg), not lines
  bool lineEndsMade = false;
  struct Letter {
    std::string where;  // "line 3"
    unsigned long code = 0;
    char written = '?';
  };
  std::vector<Letter> replaced;
  std::string mixedWhere;   // "line 5", "lines 5 and 9", or ""
  std::string lookAtWhere;  // the same
  std::string unsureWhere;  // the same
  std::string backup;
  bool ownerNotKept = false;
  bool attributesNotKept = false;
};
std::string fixReport(const FixReportParts& parts);

// The failures of --fix before it writes, and of a file that changed while it was mended.
std::string fixNotAFile(const std::string& file);
std::string fixHardLinks(const std::string& file, unsigned long long links);
std::string fixReadOnly(const std::string& file, std::string_view command);
std::string fixChanged(std::string_view file, std::string_view command);
// The purposes of a failed replacement and a failed rename, after "cannot replace 'x'".
std::string keepingTheOldFileAs(const std::string& backup);
std::string renamedTo(const std::string& name);

// --fix's failures where its temporary name is taken by a file that it did not make (another
// --fix's, or one that a killed --fix left where the run lock does not reach), and where a
// link's target cannot be told.
std::string fixTemporaryThere(const std::string& file, const std::string& temporary,
                              std::string_view command);
std::string fixLinkNotFollowed(const std::string& file);

}  // namespace brellnx

#endif  // BRELLNX_COMMON_MESSAGES_H_
