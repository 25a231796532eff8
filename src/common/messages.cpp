/*
 * Builds the program's messages from a table of templates fixed at compile time. A public function
 * picks a message and hands format() a list of named fields; appendMessage copies the template
 * and, at each {name}, has the matching Value append itself as plain text, a quoted path, a cut
 * excerpt, a number or another message filled from the same fields. The enum Message serves as the
 * index into the table, so the enum and kEntries must keep one order, which a static_assert
 * checks. The functions here keep no state between calls, so they can be called in any order.
 */
#include "common/messages.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <concepts>
#include <initializer_list>
#include <type_traits>

#include "common/terminal_text.h"

namespace brellnx {
namespace {

// Every message by the name the code gives it; kEntries lists their texts in this order.
enum class Message : unsigned char {
  // How a line is reported on standard error
  kFailureLine,
  kWarningLine,
  kNoteLine,
  // A frame rather than a message of its own: emptyFile, itemTooLong and lineTooLong put another
  // message in its {text}, and inFile puts a finished text there.
  kInFile,
  // Failures of the input files
  kEmptyFile,
  kItemTooLong,
  kLineTooLong,
  kInputNotFound,
  // Chosen by inputNotFound when it is given no directory to name.
  kInputNotFoundHere,
  kHiddenExtensionHint,
  kOtherCaseHint,
  kOtherCasesHint,
  // Input files' warnings and notes
  kLineNumbered,
  kLoneLineFeeds,
  kLoneCarriageReturn,
  kByteOrderMark,
  kUtf8Text,
  kWindows1252Text,
  kMixedText,
  kEntangledText,
  // This and the next two fill {places} in kEntangledText; entangledText picks one of them, or an
  // empty text when neither kind of line stands alone.
  kEntangledUtf8Place,
  kEntangledOtherPlace,
  kEntangledBothPlaces,
  kUtf16Text,
  // This and the next two fill {order} in kUtf16Text, one for each of the three UTF-16 functions.
  kUtf16WithMark,
  kUtf16LittleEndian,
  kUtf16BigEndian,
  kCutText,
  // The configuration
  kBoardNameItem,
  kScoresFromItem,
  kScoresFromCut,
  kItemsMissing,
  // This and kOneItem fill {items} in kItemsMissing when none of the items is empty; the variants
  // that count empty ones stand further down.
  kItems,
  kOneItem,
  kQuoteNeverClosed,
  kQuoteClosedLater,
  kSixthItem,
  kWindowsScreenPaths,
  kWindowsScreenPath,
  kLongBoardName,
  // The score data
  kTeamAndScoreOnOneLine,
  kScoreWithNote,
  kLongScore,
  kSlipStartsAt,
  kTabInLine,
  kMoreThanTwelveGames,
  // Failures of a file, and what stands in the way
  kFileFailure,
  // Separate from kFileFailure because its text puts a space before {note}, which would be left
  // trailing if the note were empty.
  kFileFailureWithNote,
  kForWriting,
  kNowEmpty,
  kNowHeld,
  kBytes,
  kOneByte,
  kIsAFileNote,
  kNoDirectoryNote,
  kFifoScreen,
  kLeaseOnScreen,
  kProcessorTimeUsedUp,
  // Screen paths
  kMonoScreenItem,
  kAnsiScreenItem,
  kMonoScreenName,
  kAnsiScreenName,
  kConfigurationFileRole,
  kScoreFileRole,
  kEmptyScreenItem,
  kEmptyScreenPath,
  kDosDeviceName,
  kScreenIsAnInput,
  kSharedScreenFile,
  kStandardStreamIsAnInput,
  kStandardOutputName,
  kStandardErrorName,
  kInputChanged,
  // Failures of the terminal, the memory and the system
  kOutOfMemory,
  kInternalError,
  kUnnamedSystemError,
  kStandardOutputFailure,
  kCursorOutside,
  kTerminalTooSmall,
  // The check
  kCheckReport,
  // The lock
  kWaitingForTheRun,
  kGaveUpWaiting,
  // Fills {holder} in the two messages about waiting for a run. Its text starts with a space, so
  // that the sentence closes up when there is no holder to name.
  kHolder,
  kLockPurpose,
  kRunsWithoutTheLock,
  // A screen's turn
  kWaitingForTheScreen,
  kGaveUpOnTheScreen,
  // The command line and the help
  kUsage,
  kVersionLine,
  kUnknownOption,
  kUnexpectedOperand,
  kOneOptionAtATime,
  kOptionTakesNoOperand,
  // Advice
  kWithThisCommand,
  kWithThisCommandInPowerShell,
  // The configuration's items, counted as the reader reads them
  kOneEmptyItem,
  kBothItemsEmpty,
  kItemsAllEmpty,
  kItemsOneEmpty,
  kItemsSomeEmpty,
  kAtLeastItems,
  kManyItems,
  // Mending the input files (--fix)
  kPromise,
  kFixOption,
  kFixOptionWindows,
  kFixMendsIt,
  kFixRenamesIt,
  kWithFixAdvice,
  kFixNothingToMend,
  kFixDone,
  kFixDoneKeeping,
  kFixRenamedFrom,
  kFixFromUtf16,
  kFixMarkRemoved,
  kFixFromUtf8,
  kFixFromWindows1252,
  kFixFromWindows1252Too,
  kFixLineEnds,
  kFixOneLine,
  kFixLines,
  kFixOneItem,
  kFixItems,
  kFixReplacedLetter,
  kFixMixedLine,
  kFixLookAt,
  kFixUnsureLine,
  kFixOwnerNotKept,
  kFixAttributesNotKept,
  kFixNotAFile,
  kFixHardLinks,
  kFixReadOnly,
  kFixChanged,
  kKeepingTheOldFileAs,
  kRenamedTo,
  // --fix's own names beside the file, and a link that cannot be followed
  kFixTemporaryThere,
  kFixLinkNotFollowed,
};

// Pairs a template with its enumerator. The id serves only the compile-time order check and is
// dropped when kCatalogue is built.
struct Entry {
  Message id;
  MessageTemplate message;
};

// How much of a value a warning quotes, a path's or the data's.
constexpr std::size_t kExcerptLength = 24;

// The words of every message. A {name} stands for a part that varies, which the message's
// function fills in; the texts hold no other braces.
constexpr Entry kEntries[] = {
    // How a line is reported on standard error
    {Message::kFailureLine, {"failureLine", "brellnx: {why}\n"}},
    {Message::kWarningLine, {"warningLine", "brellnx: warning: {warning}\n"}},
    {Message::kNoteLine, {"noteLine", "brellnx: note: {note}\n"}},
    {Message::kInFile, {"inFile", "{file}: {text}"}},

    // Failures of the input files
    {Message::kEmptyFile, {"emptyFile", "the file is empty"}},
    {Message::kItemTooLong, {"itemTooLong", "an item is longer than {longest} characters"}},
    {Message::kLineTooLong, {"lineTooLong", "a line is longer than {longest} characters"}},
    {Message::kInputNotFound, {"inputNotFound", "cannot open {name} in {directory}: {reason}"}},
    {Message::kInputNotFoundHere,
     {"inputNotFoundHere", "cannot open {name} in the current directory: {reason}"}},
    {Message::kHiddenExtensionHint,
     {"hiddenExtensionHint",
      "; {found} is there, a name whose extension an editor added and the system may hide: "
      "rename it to {name} {advice}"}},
    {Message::kOtherCaseHint,
     {"otherCaseHint",
      "; {names} is there, but letter case counts in names here: rename it to {name}"}},
    {Message::kOtherCasesHint,
     {"otherCasesHint",
      "; {names} are there, but letter case counts in names here: rename one of them to {name}"}},

    // Input files' warnings and notes
    {Message::kLineNumbered, {"lineNumbered", "line {number}"}},
    {Message::kLoneLineFeeds,
     {"loneLineFeeds",
      "line {line} holds line feeds without carriage returns, so its lines read as one; give "
      "the file CR LF line ends (safe to repeat) {advice}"}},
    {Message::kLoneCarriageReturn,
     {"loneCarriageReturn",
      "line {line} ends with a carriage return that no line feed follows (a file converted "
      "twice, or old Mac line ends), so an empty line or item follows it; give the file CR LF "
      "line ends (safe to repeat) {advice}"}},
    {Message::kByteOrderMark,
     {"byteOrderMark",
      "the file starts with a UTF-8 byte-order mark, which callers see as three odd characters: "
      "it was saved as UTF-8; remove the mark and convert the file from UTF-8 to code page 437, "
      "once, {advice}"}},
    {Message::kUtf8Text,
     {"utf8Text",
      "{where} holds text that looks like UTF-8, which callers' code page 437 shows as other "
      "characters; convert the file from UTF-8 to code page 437, once, {advice}"}},
    {Message::kWindows1252Text,
     {"windows1252Text",
      "{where} holds text that looks like Windows-1252, which callers' code page 437 shows as "
      "other characters; {advice}"}},
    {Message::kMixedText,
     {"mixedText",
      "{utf8Where} holds text that looks like UTF-8, and {otherWhere} text in code page 437 (an "
      "edit made in a UTF-8 editor), so converting the whole file would stop at the first code "
      "page 437 letter; convert only the lines that are UTF-8, once, {advice}"}},
    {Message::kEntangledText,
     {"entangledText",
      "{bothWhere} mixes UTF-8 and code page 437 text (an edit made in a UTF-8 editor), so no "
      "command can tell which of its characters to convert{places}; retype the letters outside "
      "ASCII on those lines in an editor set to code page 437"}},
    {Message::kEntangledUtf8Place, {"entangledUtf8Place", "; UTF-8 stands on {utf8Where}"}},
    {Message::kEntangledOtherPlace,
     {"entangledOtherPlace", "; code page 437 stands on {otherWhere}"}},
    {Message::kEntangledBothPlaces,
     {"entangledBothPlaces", "; UTF-8 stands on {utf8Where}, and code page 437 on {otherWhere}"}},
    {Message::kUtf16Text,
     {"utf16Text",
      "the file is saved as UTF-16 ({order}), two bytes to a character, which is read here as a "
      "NUL byte beside each letter and line ends out of place; convert it to code page 437 with "
      "CR LF line ends, once, {advice}"}},
    {Message::kUtf16WithMark, {"utf16WithMark", "with a byte-order mark"}},
    {Message::kUtf16LittleEndian, {"utf16LittleEndian", "little-endian"}},
    {Message::kUtf16BigEndian, {"utf16BigEndian", "big-endian"}},
    {Message::kCutText,
     {"cutText", "{where}, {value}, shows as its first {width} characters, {shown}"}},

    // The configuration
    {Message::kBoardNameItem, {"boardNameItem", kBoardNameItem}},
    {Message::kScoresFromItem, {"scoresFromItem", kScoresFromItem}},
    {Message::kScoresFromCut, {"scoresFromCut", kScoresFromCut}},
    {Message::kItemsMissing,
     {"itemsMissing",
      "{file} holds {items}; five are needed: the board's name, a spare item, the MONO screen's "
      "path, the ANSI screen's path and the \"Scores from\" text"}},
    {Message::kItems, {"items", "{count} items"}},
    {Message::kOneItem, {"oneItem", "1 item"}},
    {Message::kQuoteNeverClosed,
     {"quoteNeverClosed",
      "item {item}'s double quote on line {openLine} is never closed, so item {item} is read as "
      "{value}, the rest of the file included; close the quote on the line where it opens"}},
    {Message::kQuoteClosedLater,
     {"quoteClosedLater",
      "item {item}'s double quote on line {openLine} is not closed on that line but on line "
      "{closeLine}, so item {item} is read as {value}, the lines between included; close the "
      "quote on the line where it opens"}},
    {Message::kSixthItem,
     {"sixthItem",
      "it holds a sixth item, {value}, so an unquoted comma has probably moved the items down "
      "one place; put an item that holds a comma in double quotes"}},
    {Message::kWindowsScreenPaths,
     {"windowsScreenPaths",
      "items 3 and 4, the screens' paths {monoPath} and {ansiPath}, look like Windows paths, "
      "but a backslash and a drive letter are ordinary characters of a name here, so they name "
      "{monoPlace} and {ansiPlace}; write them with / between directories and no drive letter"}},
    {Message::kWindowsScreenPath,
     {"windowsScreenPath",
      "{item} {path}, looks like a Windows path, but a backslash and a drive letter are "
      "ordinary characters of a name here, so it names {place}; write it with / between "
      "directories and no drive letter"}},
    {Message::kLongBoardName,
     {"longBoardName",
      "item 1, the board's name, is {length} characters long, so line 1 of the screens is wider "
      "than 80 columns and callers' terminals wrap it; keep it to {widest} characters"}},

    // The score data
    {Message::kTeamAndScoreOnOneLine,
     {"teamAndScoreOnOneLine",
      "line {line} holds a team and its score on one line, {value}; put the team's name on one "
      "line and its score on the next"}},
    {Message::kScoreWithNote,
     {"scoreWithNote",
      "line {line} holds a score with a note, {value}, which does not fit in three characters "
      "and shows as {shown}; keep each score to three characters at most"}},
    {Message::kLongScore,
     {"longScore",
      "line {line} holds a score of more than three characters, {value}, which is cut; the "
      "lines have probably slipped by one (an empty line, or a team where a score belongs)"}},
    {Message::kSlipStartsAt,
     {"slipStartsAt",
      "line {line}, {value}, is where the lines slip by one, so that teams stand where scores "
      "belong and scores where teams belong; delete it if it is one too many, or add the "
      "missing line before it"}},
    {Message::kTabInLine,
     {"tabInLine",
      "line {line} holds a TAB, which breaks the columns on every caller's screen; use spaces"}},
    {Message::kMoreThanTwelveGames,
     {"moreThanTwelveGames",
      "the file holds more than twelve games; the lines after line 48 are not shown"}},

    // Failures of a file, and what stands in the way
    {Message::kFileFailure, {"fileFailure", "cannot {operation} {path}{purpose}: {reason}"}},
    {Message::kFileFailureWithNote,
     {"fileFailureWithNote", "cannot {operation} {path}{purpose}: {reason} {note}"}},
    {Message::kForWriting, {"forWriting", kForWriting}},
    {Message::kNowEmpty, {"nowEmpty", "(the file is now empty)"}},
    {Message::kNowHeld, {"nowHeld", "(the file now holds its first {bytes} and ends mid-screen)"}},
    {Message::kBytes, {"bytes", "{count} bytes"}},
    {Message::kOneByte, {"oneByte", "1 byte"}},
    {Message::kIsAFileNote, {"isAFileNote", "({directory} is a file)"}},
    {Message::kNoDirectoryNote, {"noDirectoryNote", "(there is no directory {directory})"}},
    {Message::kFifoScreen,
     {"fifoScreen",
      "{path} is a FIFO; a run writes the screen into it, and waits there for a reader if there "
      "is none"}},
    {Message::kLeaseOnScreen,
     {"leaseOnScreen",
      "{path} has a lease on it that another program holds (a file server, say); a run waits "
      "there until the lease is given up, for at most {seconds} seconds, the system's "
      "lease-break time"}},
    {Message::kProcessorTimeUsedUp,
     {"processorTimeUsedUp",
      "the run has used the processor time that its limit allows (ulimit -t, or LimitCPU= in a "
      "unit), and stopped"}},

    // Screen paths
    {Message::kMonoScreenItem, {"monoScreenItem", kMonoScreenItem}},
    {Message::kAnsiScreenItem, {"ansiScreenItem", kAnsiScreenItem}},
    {Message::kMonoScreenName, {"monoScreenName", kMonoScreenName}},
    {Message::kAnsiScreenName, {"ansiScreenName", kAnsiScreenName}},
    {Message::kConfigurationFileRole, {"configurationFileRole", kConfigurationFileRole}},
    {Message::kScoreFileRole, {"scoreFileRole", kScoreFileRole}},
    {Message::kEmptyScreenItem,
     {"emptyScreenItem",
      "brellnx.cfg: {item}, is empty; give the path of the file to write it to"}},
    {Message::kEmptyScreenPath,
     {"emptyScreenPath", "cannot create a screen file: its path is empty"}},
    {Message::kDosDeviceName,
     {"dosDeviceName", "cannot create {path}: names a DOS device, which is not here"}},
    {Message::kScreenIsAnInput, {"screenIsAnInput", "{screen} {path} is {role} {input}"}},
    {Message::kSharedScreenFile,
     {"sharedScreenFile",
      "brellnx.cfg: items 3 and 4 name the same file, {path}, which then holds only the ANSI "
      "screen, so callers of the plain screen get escape codes; give each screen a path of its "
      "own"}},
    {Message::kStandardStreamIsAnInput,
     {"standardStreamIsAnInput",
      "{stream} is {role} {input}, which a run never writes: send it elsewhere; nothing was read "
      "or written"}},
    {Message::kStandardOutputName, {"standardOutputName", kStandardOutputName}},
    {Message::kStandardErrorName, {"standardErrorName", kStandardErrorName}},
    {Message::kInputChanged,
     {"inputChanged",
      "{file} changed while it was being read; the screens show the version read, and a run "
      "again will show the change"}},

    // Failures of the terminal, the memory and the system
    {Message::kOutOfMemory, {"outOfMemory", "out of memory"}},
    {Message::kInternalError, {"internalError", "internal error: {what}"}},
    {Message::kUnnamedSystemError, {"unnamedSystemError", "system error {code}"}},
    {Message::kStandardOutputFailure,
     {"standardOutputFailure", "cannot write to standard output: {reason}"}},
    {Message::kCursorOutside,
     {"cursorOutside",
      "cannot place the cursor at row {row}, column {column}: the screen has {rows} rows of "
      "{columns} columns"}},
    {Message::kTerminalTooSmall,
     {"terminalTooSmall",
      "the terminal has {columns} columns and {rows} rows; the banner needs at least "
      "{leastColumns} columns and {leastRows} rows ({designedColumns} by {designedRows} to be "
      "drawn as designed); run it in a larger window, or with no terminal, as cron and systemd "
      "do"}},

    // The check
    {Message::kCheckReport,
     {"checkReport",
      "A run would write the MONO screen to {monoPath} and the ANSI screen to {ansiPath}.\n"}},

    // The lock
    {Message::kWaitingForTheRun,
     {"waitingForTheRun",
      "waiting for the run in progress in {directory}{holder} to end, for at most {seconds} "
      "seconds"}},
    {Message::kGaveUpWaiting,
     {"gaveUpWaiting",
      "another run{holder} has held the directory {directory} for {seconds} seconds; this run "
      "gave up and wrote nothing"}},
    {Message::kHolder, {"holder", " (process {process})"}},
    {Message::kLockPurpose, {"lockPurpose", kLockPurpose}},
    {Message::kRunsWithoutTheLock,
     {"runsWithoutTheLock",
      "{failure}; this run goes on without the lock, and a run there at the same time can mix "
      "its screens with this one's"}},

    // A screen's turn
    {Message::kWaitingForTheScreen,
     {"waitingForTheScreen",
      "waiting for the run in progress on {screen} {path} to end, for at most {seconds} "
      "seconds"}},
    {Message::kGaveUpOnTheScreen,
     {"gaveUpOnTheScreen",
      "another run has held {screen} {path} for {seconds} seconds; this run gave up and left "
      "it as it was"}},

    // The command line and the help
    {Message::kUsage, {"usage", R"(Usage: brellnx
       brellnx --check | --fix | --help | --version

Writes the sports-results bulletins of a bulletin board. brellnx reads brellnx.cfg
(the board's name, a spare item, the paths of the two screens and the "Scores from"
text) and brellnx.dat (up to twelve games: team, score, team, score, one to a line)
from the current directory, and writes the plain (MONO) screen and the ANSI screen to
the paths that brellnx.cfg names. Both are text in code page 437 with CR LF line
ends. {promise}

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
  --fix      mend brellnx.cfg and brellnx.dat where a warning says it can: line
             ends made CR LF, the lines (in brellnx.cfg the board's name and the
             "Scores from" text) that are UTF-8, UTF-16 or Windows-1252 converted
             to code page 437 one by one, and a name that an editor gave taken
             back; a file with nothing to mend is not written. The old file is kept
             as brellnx.cfg.bak or brellnx.dat.bak. One line per file says what was
             done, then the warnings that remain follow; /fix does the same
  --help     show this help and exit; -h, -? and /? do the same
  --version  show the version and exit

Exit status:
  0  both screens were written (with --check: a run would write them; with --fix:
     both files now pass --check)
  1  the run failed (would fail; with --fix: a file could not be mended, or a
     failure remains); one line on standard error says what failed and why
  2  the command line was not understood
  A break (Ctrl-C) ends the run by SIGINT; SIGTERM and SIGHUP end it quietly by the
  same signal.

The manual page tells more: man brellnx
)"}},
    {Message::kVersionLine, {"versionLine", "brellnx {version}\n"}},
    {Message::kUnknownOption,
     {"unknownOption",
      "unknown option {word}; the options are --check, --fix, --help and --version (see "
      "brellnx --help)"}},
    {Message::kUnexpectedOperand,
     {"unexpectedOperand",
      "unexpected argument {word}; brellnx takes no operand: it reads brellnx.cfg and "
      "brellnx.dat in the current directory (see brellnx --help)"}},
    {Message::kOneOptionAtATime,
     {"oneOptionAtATime",
      "unexpected argument {word}; brellnx takes one option at a time (see brellnx --help)"}},
    {Message::kOptionTakesNoOperand,
     {"optionTakesNoOperand",
      "unexpected argument {word}; {option} takes no operand (see brellnx --help)"}},

    // Advice
    {Message::kWithThisCommand, {"withThisCommand", "with this command: {command}"}},
    {Message::kWithThisCommandInPowerShell,
     {"withThisCommandInPowerShell",
      "with this command in PowerShell, in the file's folder: {command}"}},

    // The configuration's items, counted as the reader reads them
    {Message::kOneEmptyItem, {"oneEmptyItem", "1 item, an empty one"}},
    {Message::kBothItemsEmpty, {"bothItemsEmpty", "2 items, both empty"}},
    {Message::kItemsAllEmpty, {"itemsAllEmpty", "{count} items, all empty"}},
    {Message::kItemsOneEmpty, {"itemsOneEmpty", "{count} items, one of them empty"}},
    {Message::kItemsSomeEmpty, {"itemsSomeEmpty", "{count} items, {empty} of them empty"}},
    {Message::kAtLeastItems, {"atLeastItems", "at least {count} items"}},
    {Message::kManyItems,
     {"manyItems",
      "it holds {items}, not five: a sixth item, {value}, and more after it, none of which is "
      "used; keep the file to its five items, one to a line, and put an item that holds a comma "
      "in double quotes"}},
    // Mending the input files (--fix)
    {Message::kPromise,
     {"promise",
      "A run and --check never change brellnx.cfg or brellnx.dat; --fix changes them only "
      "when asked, and keeps the old file."}},
    {Message::kFixOption, {"fixOption", "brellnx --fix"}},
    {Message::kFixOptionWindows, {"fixOptionWindows", "brellnx /fix"}},
    {Message::kFixMendsIt, {"fixMendsIt", "{command} mends it (the old file is kept as {backup})"}},
    {Message::kFixRenamesIt, {"fixRenamesIt", "{command} renames it"}},
    {Message::kWithFixAdvice, {"withFixAdvice", "{advice}; {fix}"}},
    {Message::kFixNothingToMend, {"fixNothingToMend", "{file}: nothing to mend{named}"}},
    {Message::kFixDone, {"fixDone", "{file}: {done}{named}"}},
    {Message::kFixDoneKeeping,
     {"fixDoneKeeping", "{file}: {done}; the old file is {backup}{named}"}},
    {Message::kFixRenamedFrom, {"fixRenamedFrom", "renamed from {found}"}},
    {Message::kFixFromUtf16, {"fixFromUtf16", "converted from UTF-16"}},
    {Message::kFixMarkRemoved, {"fixMarkRemoved", "the UTF-8 byte-order mark removed"}},
    {Message::kFixFromUtf8, {"fixFromUtf8", "{count} {lines} converted from UTF-8"}},
    {Message::kFixFromWindows1252,
     {"fixFromWindows1252", "{count} {lines} converted from Windows-1252"}},
    {Message::kFixFromWindows1252Too, {"fixFromWindows1252Too", "{count} from Windows-1252"}},
    {Message::kFixLineEnds, {"fixLineEnds", "line ends made CR LF"}},
    {Message::kFixOneLine, {"fixOneLine", "line"}},
    {Message::kFixLines, {"fixLines", "lines"}},
    {Message::kFixOneItem, {"fixOneItem", "item"}},
    {Message::kFixItems, {"fixItems", "items"}},
    {Message::kFixReplacedLetter,
     {"fixReplacedLetter",
      "; {where} held U+{code}, which code page 437 lacks, now written {written}"}},
    {Message::kFixMixedLine,
     {"fixMixedLine",
      "; {where} mixes character sets and is left as it is: retype its letters outside ASCII in "
      "an editor set to code page 437"}},
    {Message::kFixLookAt, {"fixLookAt", "; left as code page 437; look at {where}"}},
    {Message::kFixUnsureLine,
     {"fixUnsureLine",
      "; {where} would read as another character set once converted, and is left as it is: "
      "retype its letters outside ASCII in an editor set to code page 437"}},
    {Message::kFixOwnerNotKept,
     {"fixOwnerNotKept", "; its owner and group could not be kept, and are now this user's"}},
    {Message::kFixAttributesNotKept,
     {"fixAttributesNotKept", "; its extended attributes (ACLs among them) could not be kept"}},
    {Message::kFixNotAFile, {"fixNotAFile", "cannot mend {file}: it is not a regular file"}},
    {Message::kFixHardLinks,
     {"fixHardLinks",
      "cannot mend {file}: it has {links} names (hard links), and the others would keep the old "
      "text; remove the other names, or mend it by hand"}},
    {Message::kFixReadOnly,
     {"fixReadOnly", "cannot mend {file}: it is read-only; make it writable, then run {command}"}},
    {Message::kFixChanged,
     {"fixChanged", "{file} changed while it was being mended; run {command} again"}},
    {Message::kKeepingTheOldFileAs, {"keepingTheOldFileAs", " keeping the old file as {backup}"}},
    {Message::kRenamedTo, {"renamedTo", " to {name}"}},
    {Message::kFixTemporaryThere,
     {"fixTemporaryThere",
      "cannot mend {file}: {temporary} is there, and may be another --fix's; remove it if no "
      "{command} runs"}},
    {Message::kFixLinkNotFollowed,
     {"fixLinkNotFollowed",
      "cannot mend {file}: it is a symbolic link or another reparse point, and this system does "
      "not say where it leads; mend the file that it leads to by hand"}},
};

// Counts the entries of the table, not the enumerators, so a new message needs both an enumerator
// and an entry, at the same place in each list.
constexpr std::size_t kCount = std::size(kEntries);

// The entries stand in the order of Message, so that a message is found by its number.
constexpr bool inOrder() {
  for (std::size_t i = 0; i < kCount; ++i) {
    // An entry that is swapped, repeated or left out in the middle makes its own id, or that of
    // the entries after it, differ from the position. Without this check a message would silently
    // print another one's words.
    if (static_cast<std::size_t>(kEntries[i].id) != i) return false;
  }
  return true;
}
// Turns a slip in the order into a failed build, so appendMessage can index the catalogue without
// searching it.
static_assert(inOrder(), "kEntries must list the messages in the order of Message");

// The templates without their ids, in one contiguous array, because messageCatalogue hands them
// out as a span of MessageTemplate. The lambda runs at compile time, so the array is ready before
// any code runs and needs no initialisation order.
constexpr std::array<MessageTemplate, kCount> kCatalogue = [] {
  std::array<MessageTemplate, kCount> catalogue{};
  for (std::size_t i = 0; i < kCount; ++i) catalogue[i] = kEntries[i].message;
  return catalogue;
}();

// A path, put in single quotes and made safe for the terminal by quoted(); and a piece of the
// data, shown by excerpt().
struct Quoted {
  // A view, not a copy: the path must live until format() returns. The type exists only to select
  // the Value constructor that quotes, since a bare string is inserted as it stands.
  std::string_view text;
};
struct Excerpt {
  // The whole value goes in here; cutting it to kExcerptLength and adding the dots is left to
  // excerpt() when the message is formatted.
  std::string_view text;
};
// A path's start, as a warning quotes an item that is a path: spelled as every path is.
struct PathExcerpt {
  std::string_view text;
};

// Declared ahead because the two types need each other: Field holds a Value, and Value::appendTo
// takes a list of Fields. That is also why appendTo is defined only after Field is complete.
struct Field;

// What fills one placeholder: a text as it stands, a path or a piece of the data, a number in
// decimal, or another message, which takes its own placeholders from the same fields. The
// code of each message only stores what it has, and the formatter does the rest. A text is
// not copied, so it must outlive the call that formats it, as a temporary of that call does.
class Value {
 public:
  // These constructors are implicit so that a field can be written as {"line", line}. std::string
  // and const char* need their own, because reaching Value by way of string_view would take two
  // user-defined conversions in a row, which the language does not allow.
  Value(std::string_view text) : kind_(Kind::kText), text_(text) {}
  Value(const std::string& text) : kind_(Kind::kText), text_(text) {}
  Value(const char* text) : kind_(Kind::kText), text_(text) {}
  Value(Quoted path) : kind_(Kind::kQuoted), text_(path.text) {}
  Value(Excerpt data) : kind_(Kind::kExcerpt), text_(data.text) {}
  Value(PathExcerpt path) : kind_(Kind::kPathExcerpt), text_(path.text) {}
  // A Message lands here and not in the number template below, because a scoped enum is not
  // std::integral.
  Value(Message message) : kind_(Kind::kMessage), message_(message) {}
  // Takes an integer of any width and keeps it as unsigned long long, with the kind remembering
  // its sign. -1 is stored as the largest unsigned value and turned back to -1 in appendTo. A char
  // would match here too and print as its code, so a single character has to be passed as text.
  template <std::integral Number>
  Value(Number number)
      : kind_(std::is_signed_v<Number> ? Kind::kSigned : Kind::kUnsigned),
        number_(static_cast<unsigned long long>(number)) {}

  // Takes the full field list because a value that is itself a message must look up its own
  // placeholders there.
  void appendTo(std::string& text, std::initializer_list<Field> fields) const;

 private:
  // Tells which union member is live: text_ for the first four kinds, message_ for kMessage and
  // number_ for the last two. Reading another member would be undefined behaviour, so a new kind
  // needs a constructor that sets the right member and a case in appendTo that reads the same one.
  enum class Kind : unsigned char {
    kText,
    kQuoted,
    kExcerpt,
    kPathExcerpt,
    kMessage,
    kSigned,
    kUnsigned
  };
  Kind kind_;
  // None of these members owns memory, so a Value needs no destructor and can be copied freely
  // into a field list.
  union {
    std::string_view text_;
    unsigned long long number_;
    Message message_;
  };
};

// One named filling. The name is written without braces and must match the placeholder letter for
// letter, since appendMessage compares the two as plain text.
struct Field {
  std::string_view name;
  Value value;
};

// For long long and unsigned long long alone, so that one copy of each serves every message.
template <typename Number>
void appendNumber(std::string& text, Number number) {
  // Large enough for any 64-bit number, so to_chars cannot run out of room and its error code
  // needs no check: the longest, 18446744073709551615 and -9223372036854775808, take 20 characters
  // each.
  char digits[24];
  // to_chars writes no terminating NUL; the pointer it returns marks the end of the digits, and
  // only that range is appended.
  text.append(digits, std::to_chars(std::begin(digits), std::end(digits), number).ptr);
}

// Appends the text of `message` with each {name} replaced by the value of the field of that
// name. A placeholder with no field stays as it is, which the catalogue's test would show.
void appendMessage(std::string& text, Message message, std::initializer_list<Field> fields) {
  // The enumerator's number is the index, which holds only because kEntries is kept in the order
  // of Message.
  const std::string_view words = kCatalogue[static_cast<std::size_t>(message)].text;
  std::size_t at = 0;
  // Each round handles one placeholder and then moves past it. For "{file}: {text}" the first
  // round appends nothing before the brace and then the file; the second appends ": " and then the
  // text; the third finds no brace and the loop ends.
  for (std::size_t open; (open = words.find('{', at)) != std::string_view::npos;) {
    const std::size_t close = words.find('}', open);
    // An opening brace without a closing one is treated as ordinary text: at has not moved, so the
    // last line of the function appends everything from there on.
    if (close == std::string_view::npos) break;
    text += words.substr(at, open - at);
    const std::string_view name = words.substr(open + 1, close - open - 1);
    const Field* filled = nullptr;
    for (const Field& field : fields) {
      // The search does not stop at the first match, so if a list held one name twice, the later
      // field would win. A field that the template does not mention is ignored, which lets a
      // caller pass the fields of several variants at once.
      if (field.name == name) filled = &field;
    }
    if (filled != nullptr) {
      // The value goes straight to the output and is never searched for braces, so a file called
      // "{reason}" is printed under its own name. Only a value that is a message is expanded, by a
      // call of its own with the same fields.
      filled->value.appendTo(text, fields);
    } else {
      text += words.substr(open, close + 1 - open);
    }
    // Continues after the closing brace of the template, wherever the output has got to; the two
    // lengths are unrelated.
    at = close + 1;
  }
  // The words after the last placeholder, or the whole template when it has none. When the
  // template ends with a placeholder, at equals its length and substr gives an empty view rather
  // than throwing.
  text += words.substr(at);
}

// Calls appendMessage for a nested message, which calls back here for that message's fields. The
// recursion ends only if no message leads back to itself through the fields: a message passed as
// {text} must not have {text} among its own placeholders.
void Value::appendTo(std::string& text, std::initializer_list<Field> fields) const {
  switch (kind_) {
    case Kind::kText:
      text += text_;
      return;
    case Kind::kQuoted:
      // The copy is made because the stored text is only a view, and quoted() is given a
      // std::string here.
      text += quoted(std::string(text_));
      return;
    case Kind::kExcerpt:
      text += excerpt(text_);
      return;
    case Kind::kPathExcerpt:
      // Passes the same limit that excerpt() uses, so a path and a piece of data are held to one
      // length in a warning.
      text += quotedStart(text_, kExcerptLength);
      return;
    case Kind::kMessage:
      appendMessage(text, message_, fields);
      return;
    case Kind::kSigned:
      // The cast restores the sign that the constructor's conversion to unsigned had folded away.
      // Without it a negative row or column would print as a number of twenty digits.
      appendNumber(text, static_cast<long long>(number_));
      return;
    case Kind::kUnsigned:
      appendNumber(text, number_);
      return;
  }
}

// Out of line, so that the code of each message only fills in its fields.
[[gnu::noinline]] std::string format(Message message, std::initializer_list<Field> fields = {}) {
  std::string text;
  // The field list and the temporaries in it live until the caller's full expression ends, so the
  // views are still good here. The result is an owning string that refers to none of them.
  appendMessage(text, message, fields);
  return text;
}

// Between the items of a list: "A", "A and B", "A, B and C".
std::string_view listSeparator(std::size_t i, std::size_t count) {
  // The test for the first item comes before the one for the last, so a list of one gets no " and
  // ". For three items the separators are "", ", " and " and "; for two they are "" and " and ".
  return i == 0 ? "" : i + 1 == count ? " and " : ", ";
}

// `value` in single quotes with `more` before the closing one, made safe for the terminal and
// in its character set, so that the text stays one plain line and acts on nothing.
std::string quotedData(std::string_view value, std::string_view more) {
  // Only value passes through shownData; more is appended as it stands, so it must be text of the
  // program's own, such as the "..." of excerpt().
  std::string text = "'";
  text += shownData(value);
  text += more;
  text += '\'';
  return text;
}

}  // namespace

// The span points at an array with static storage, so it stays valid for the whole run. Its
// elements are in the order of Message.
std::span<const MessageTemplate> messageCatalogue() { return kCatalogue; }

// --- How a line is reported on standard error ---

std::string failureLine(std::string_view why) {
  // The template supplies both the "brellnx: " and the newline, so why must have neither.
  // Functions below that pass kFailureLine themselves return a finished line, which must not come
  // through here again.
  return format(Message::kFailureLine, {{"why", why}});
}

// Adds the newline too, so the warning is passed without one. The same holds for noteLine.
std::string warningLine(std::string_view warning) {
  return format(Message::kWarningLine, {{"warning", warning}});
}

std::string noteLine(std::string_view note) { return format(Message::kNoteLine, {{"note", note}}); }

// Takes a text that is already formatted; braces in it are not filled in again.
std::string inFile(std::string_view file, std::string_view text) {
  return format(Message::kInFile, {{"file", file}, {"text", text}});
}

// --- Failures of the input files ---

std::string emptyFile(std::string_view file) {
  // Nests one message in another: {text} is kEmptyFile, so for brellnx.cfg the result is
  // "brellnx.cfg: the file is empty".
  return format(Message::kInFile, {{"file", file}, {"text", Message::kEmptyFile}});
}

std::string itemTooLong(std::string_view file, std::size_t longest) {
  // {longest} belongs to the nested message, yet it is given in the same list, because
  // appendMessage hands all the fields down. With a limit of 200 this reads "brellnx.cfg: an item
  // is longer than 200 characters".
  return format(Message::kInFile,
                {{"file", file}, {"text", Message::kItemTooLong}, {"longest", longest}});
}

std::string lineTooLong(std::string_view file, std::size_t longest) {
  // Built the same way as itemTooLong; the field must be called longest in both, since each nested
  // template asks for that name.
  return format(Message::kInFile,
                {{"file", file}, {"text", Message::kLineTooLong}, {"longest", longest}});
}

std::string inputNotFound(const std::string& name, const std::string& where,
                          std::string_view reason) {
  // An empty where means the current directory and selects the template that has no {directory}.
  // The directory field is still in the list, but nothing asks for it then, so no empty quotes
  // appear.
  return format(where.empty() ? Message::kInputNotFoundHere : Message::kInputNotFound,
                {{"name", Quoted{name}}, {"directory", Quoted{where}}, {"reason", reason}});
}

std::string hiddenExtensionHint(const std::string& found, const std::string& name,
                                std::string_view renameAdvice) {
  // The text starts with "; " because it is a continuation, to be added to the end of another
  // message and not printed alone. The advice goes in unquoted, so it must be ready to read.
  return format(Message::kHiddenExtensionHint,
                {{"found", Quoted{found}}, {"name", Quoted{name}}, {"advice", renameAdvice}});
}

std::string otherCaseHint(const std::vector<std::string>& names, const std::string& name) {
  // Each name is quoted on its own and the list is then passed as plain text; wrapping the whole
  // in Quoted would put a second pair of quotes round it.
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    listed += listSeparator(i, names.size());
    listed += quoted(names[i]);
  }
  // The number of names decides between "is there" and "are there". At least one name is needed:
  // an empty list would pick the plural with nothing in front of it.
  return format(names.size() == 1 ? Message::kOtherCaseHint : Message::kOtherCasesHint,
                {{"names", listed}, {"name", Quoted{name}}});
}

// --- Input files' warnings and notes ---

std::string excerpt(std::string_view value) {
  // A value of exactly 24 characters is shown whole; one of 25 shows its first 24 and "...". The
  // cut is made before shownData runs, so it counts the characters of the data and cannot split an
  // escape that shownData writes.
  return value.size() > kExcerptLength ? quotedData(value.substr(0, kExcerptLength), "...")
                                       : quotedData(value, "");
}

std::string lineNumbered(std::size_t number) {
  return format(Message::kLineNumbered, {{"number", number}});
}

// The plural is the word with an s: "line", "lines"; "item", "items".
std::string numberList(std::string_view what, const std::vector<std::size_t>& numbers) {
  std::string text(what);
  if (numbers.size() > 1) text += 's';
  // An empty list yields the bare word, with no trailing space.
  if (!numbers.empty()) text += ' ';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    text += listSeparator(i, numbers.size());
    // The cast keeps to the instantiation that Value already uses. Where size_t is another type,
    // such as unsigned long, passing it directly would create one more copy of the template.
    appendNumber(text, static_cast<unsigned long long>(numbers[i]));
  }
  return text;
}

std::string loneLineFeeds(std::size_t line, std::string_view advice) {
  // Here and in the next functions advice is a finished piece of text that ends the sentence, so
  // it needs no full stop and is not quoted.
  return format(Message::kLoneLineFeeds, {{"line", line}, {"advice", advice}});
}

std::string loneCarriageReturn(std::size_t line, std::string_view advice) {
  return format(Message::kLoneCarriageReturn, {{"line", line}, {"advice", advice}});
}

std::string byteOrderMark(std::string_view advice) {
  return format(Message::kByteOrderMark, {{"advice", advice}});
}

std::string utf8Text(std::string_view where, std::string_view advice) {
  return format(Message::kUtf8Text, {{"where", where}, {"advice", advice}});
}

std::string windows1252Text(std::string_view where, std::string_view advice) {
  return format(Message::kWindows1252Text, {{"where", where}, {"advice", advice}});
}

std::string mixedText(std::string_view utf8Where, std::string_view otherWhere,
                      std::string_view advice) {
  // The two places are told apart by name, not by position: utf8Where is where the UTF-8 lines
  // stand, otherWhere where the code page 437 lines do. Swapping them would compile and advise
  // converting the wrong lines.
  return format(Message::kMixedText,
                {{"utf8Where", utf8Where}, {"otherWhere", otherWhere}, {"advice", advice}});
}

// Where either kind of line stands alone, if anywhere.
std::string entangledText(std::string_view bothWhere, std::string_view utf8Where,
                          std::string_view otherWhere) {
  // Chooses among four cases by which of the two texts is empty: both, nothing is added; only
  // utf8Where, the code page 437 places are named; only otherWhere, the UTF-8 ones; neither, both
  // are named. The explicit Value("") gives the conditional a type that a Message can convert to
  // as well.
  const Value places = utf8Where.empty()
                           ? otherWhere.empty() ? Value("") : Message::kEntangledOtherPlace
                       : otherWhere.empty() ? Message::kEntangledUtf8Place
                                            : Message::kEntangledBothPlaces;
  // The outer text has no {utf8Where} or {otherWhere}; they are here for the message nested in
  // {places}, which takes its fields from this list.
  return format(Message::kEntangledText, {{"bothWhere", bothWhere},
                                          {"places", places},
                                          {"utf8Where", utf8Where},
                                          {"otherWhere", otherWhere}});
}

std::string utf16WithMarkText(std::string_view advice) {
  // The three UTF-16 functions share one sentence and differ only in the message that fills
  // {order}, so a change to that sentence reaches all of them.
  return format(Message::kUtf16Text, {{"order", Message::kUtf16WithMark}, {"advice", advice}});
}

std::string utf16LittleEndianText(std::string_view advice) {
  return format(Message::kUtf16Text, {{"order", Message::kUtf16LittleEndian}, {"advice", advice}});
}

std::string utf16BigEndianText(std::string_view advice) {
  return format(Message::kUtf16Text, {{"order", Message::kUtf16BigEndian}, {"advice", advice}});
}

// The characters shown are in quotes in full, as the screens show them.
std::string_view cutTextPart(std::string_view value, std::size_t width) {
  // One character past the excerpt tells that there is more.
  return value.substr(0, std::max(width, kExcerptLength + 1));
}

// Can be given what cutTextPart returns in place of the full value: that keeps at least width
// characters for {shown}, and at least 25 of a longer value, so that the excerpt still sees that
// something was cut and adds its dots.
std::string cutText(std::string_view where, std::string_view value, std::size_t width) {
  // {value} is an excerpt, but {shown} is built with quotedData, because an Excerpt would be cut
  // again at 24 characters. With a width of 30, all 30 characters the screen keeps are quoted,
  // without dots.
  return format(Message::kCutText, {{"where", where},
                                    {"value", Excerpt{value}},
                                    {"width", width},
                                    {"shown", quotedData(value.substr(0, width), "")}});
}

// --- The configuration ---

// "1 item", "3 items", and how many of them are empty: "1 item, an empty one", "2 items, both
// empty", "4 items, all empty", "3 items, one of them empty", "4 items, 2 of them empty".
std::string itemsMissing(std::string_view file, std::size_t found, std::size_t empty) {
  // Starts from the plain count; the branches below replace it only when some items are empty. The
  // chosen message ends up in {items} and takes {count} and {empty} from the same list.
  Message items = found == 1 ? Message::kOneItem : Message::kItems;
  // The test for found > 0 is needed because with no items at all empty equals found as well;
  // without it a file that holds none would be reported as "0 items, all empty" and not as "0
  // items".
  if (empty == found && found > 0) {
    items = found == 1   ? Message::kOneEmptyItem
            : found == 2 ? Message::kBothItemsEmpty
                         : Message::kItemsAllEmpty;
  } else if (empty > 0) {
    // Reached only when some items, but not all, are empty, so found is at least 2 and the plural
    // "items" fits. 3 found with 1 empty gives "3 items, one of them empty"; 4 with 2 gives "4
    // items, 2 of them empty".
    items = empty == 1 ? Message::kItemsOneEmpty : Message::kItemsSomeEmpty;
  }
  return format(Message::kItemsMissing,
                {{"file", file}, {"items", items}, {"count", found}, {"empty", empty}});
}

std::string longQuote(std::size_t item, std::size_t openLine, std::size_t closeLine,
                      std::string_view value, bool path) {
  // A closeLine of 0 means that the quote is never closed; any other value is the line that closes
  // it. The path flag changes only how the value is spelled: as the start of a path or as a piece
  // of data.
  return format(closeLine == 0 ? Message::kQuoteNeverClosed : Message::kQuoteClosedLater,
                {{"item", item},
                 {"openLine", openLine},
                 {"closeLine", closeLine},
                 {"value", path ? Value(PathExcerpt{value}) : Value(Excerpt{value})}});
}

std::string sixthItem(std::string_view value) {
  return format(Message::kSixthItem, {{"value", Excerpt{value}}});
}

std::string manyItems(std::size_t count, bool allSeen, std::string_view sixth) {
  // When allSeen is false the count is only a lower bound, so {items} becomes "at least 9 items"
  // where it would otherwise read "9 items". Both nested texts ask for {count}, so one field
  // serves either.
  return format(Message::kManyItems, {{"items", allSeen ? Message::kItems : Message::kAtLeastItems},
                                      {"count", count},
                                      {"value", Excerpt{sixth}}});
}

std::string windowsScreenPaths(const std::string& monoPath, const std::string& ansiPath,
                               const std::string& monoPlace, const std::string& ansiPlace) {
  // Each path appears twice: as written in the configuration, and as the place that the name
  // really leads to here. The places are passed in, as nothing is worked out from the paths at
  // this point.
  return format(Message::kWindowsScreenPaths, {{"monoPath", Quoted{monoPath}},
                                               {"ansiPath", Quoted{ansiPath}},
                                               {"monoPlace", Quoted{monoPlace}},
                                               {"ansiPlace", Quoted{ansiPlace}}});
}

std::string windowsScreenPath(bool mono, const std::string& path, const std::string& place) {
  // The flag chooses the words for item 3 or item 4. They are nested as a message, so this warning
  // and the catalogue share one text for each item.
  return format(Message::kWindowsScreenPath,
                {{"item", mono ? Message::kMonoScreenItem : Message::kAnsiScreenItem},
                 {"path", Quoted{path}},
                 {"place", Quoted{place}}});
}

std::string longBoardName(std::size_t length, std::size_t widest) {
  // Only states the two numbers; whether the name is too long has been decided by the caller, and
  // nothing compares them here.
  return format(Message::kLongBoardName, {{"length", length}, {"widest", widest}});
}

// --- The score data ---

std::string teamAndScoreOnOneLine(std::size_t line, std::string_view value) {
  // The line number is printed as it is given, so it must already count from 1, as a person
  // reading the file would. The same holds for the other functions here that take a line.
  return format(Message::kTeamAndScoreOnOneLine, {{"line", line}, {"value", Excerpt{value}}});
}

std::string scoreWithNote(std::size_t line, std::string_view value, std::string_view shown) {
  // Both the stored value and what the screen keeps of it are quoted as data, since either may
  // hold characters that would act on a terminal.
  return format(Message::kScoreWithNote,
                {{"line", line}, {"value", Excerpt{value}}, {"shown", Excerpt{shown}}});
}

std::string longScore(std::size_t line, std::string_view value) {
  return format(Message::kLongScore, {{"line", line}, {"value", Excerpt{value}}});
}

std::string slipStartsAt(std::size_t line, std::string_view value) {
  return format(Message::kSlipStartsAt, {{"line", line}, {"value", Excerpt{value}}});
}

std::string tabInLine(std::size_t line) { return format(Message::kTabInLine, {{"line", line}}); }

std::string moreThanTwelveGames() { return format(Message::kMoreThanTwelveGames); }

// --- Failures of a file, and what stands in the way ---

std::string fileFailure(std::string_view operation, const std::string& path,
                        std::string_view purpose, std::string_view reason, std::string_view note) {
  // The purpose is set right against the quoted path, so it must bring its own leading space, as "
  // for writing" does. The note must have none, since its template supplies one. Operation "open",
  // path x, that purpose and the reason "Permission denied" give "cannot open 'x' for writing:
  // Permission denied".
  return format(note.empty() ? Message::kFileFailure : Message::kFileFailureWithNote,
                {{"operation", operation},
                 {"path", Quoted{path}},
                 {"purpose", purpose},
                 {"reason", reason},
                 {"note", note}});
}

std::string heldNote(unsigned long long size) {
  // Zero has a sentence of its own, because "holds its first 0 bytes" would mislead. A size of 1
  // gives "its first 1 byte", and 512 gives "its first 512 bytes".
  if (size == 0) return format(Message::kNowEmpty);
  // {bytes} is a nested message and {count} its number. kOneByte has the 1 in its words, so for
  // that size the count goes unused.
  return format(Message::kNowHeld,
                {{"bytes", size == 1 ? Message::kOneByte : Message::kBytes}, {"count", size}});
}

std::string isAFileNote(const std::string& directory) {
  // Returns the note with its parentheses, as fileFailure expects it; inTheWay returns this text
  // unchanged.
  return format(Message::kIsAFileNote, {{"directory", Quoted{directory}}});
}

std::string noDirectoryNote(const std::string& directory) {
  return format(Message::kNoDirectoryNote, {{"directory", Quoted{directory}}});
}

std::string fifoScreen(const std::string& path) {
  return format(Message::kFifoScreen, {{"path", Quoted{path}}});
}

std::string processorTimeUsedUp() { return format(Message::kProcessorTimeUsedUp); }

std::string leaseOnScreen(const std::string& path, long long seconds) {
  return format(Message::kLeaseOnScreen, {{"path", Quoted{path}}, {"seconds", seconds}});
}

// --- Screen paths ---

std::string emptyScreenItem(std::string_view item) {
  // Names brellnx.cfg in the template itself, so the result must not be put through inFile, which
  // would name the file a second time.
  return format(Message::kEmptyScreenItem, {{"item", item}});
}

std::string emptyScreenPath() { return format(Message::kEmptyScreenPath); }

std::string dosDeviceName(const std::string& path) {
  return format(Message::kDosDeviceName, {{"path", Quoted{path}}});
}

std::string screenIsAnInput(std::string_view screen, const std::string& path, std::string_view role,
                            std::string_view input) {
  // Only the path is quoted. The screen, role and input go in bare, as words of the sentence, so
  // they must be the program's own texts and not data from a file.
  return format(Message::kScreenIsAnInput,
                {{"screen", screen}, {"path", Quoted{path}}, {"role", role}, {"input", input}});
}

std::string sharedScreenFile(const std::string& path) {
  return format(Message::kSharedScreenFile, {{"path", Quoted{path}}});
}

std::string standardStreamIsAnInput(std::string_view stream, std::string_view role,
                                    std::string_view input) {
  return format(Message::kStandardStreamIsAnInput,
                {{"stream", stream}, {"role", role}, {"input", input}});
}

std::string inputChanged(std::string_view file) {
  return format(Message::kInputChanged, {{"file", file}});
}

// --- Failures of the terminal, the memory and the system ---

std::string outOfMemory() { return format(Message::kOutOfMemory); }

std::string internalError(std::string_view what) {
  return format(Message::kInternalError, {{"what", what}});
}

std::string unnamedSystemError(unsigned long code) {
  // For a failure that the system has no words for: the number takes the place of the reason.
  return format(Message::kUnnamedSystemError, {{"code", code}});
}

std::string standardOutputFailure(std::string_view reason) {
  return format(Message::kStandardOutputFailure, {{"reason", reason}});
}

std::string cursorOutside(int row, int column, int rows, int columns) {
  // The arguments are plain ints and are stored as signed, so a position of -1 is printed as -1.
  // The order here is row before column, the reverse of terminalTooSmall.
  return format(Message::kCursorOutside,
                {{"row", row}, {"column", column}, {"rows", rows}, {"columns", columns}});
}

std::string terminalTooSmall(int columns, int rows, int leastColumns, int leastRows,
                             int designedColumns, int designedRows) {
  // Six ints in a row, with columns before rows in each pair; a swapped pair would compile without
  // a word, so check the order at each call. The least size is what the banner needs at all, the
  // designed one what it needs to look right.
  return format(Message::kTerminalTooSmall, {{"columns", columns},
                                             {"rows", rows},
                                             {"leastColumns", leastColumns},
                                             {"leastRows", leastRows},
                                             {"designedColumns", designedColumns},
                                             {"designedRows", designedRows}});
}

// --- The check ---

std::string checkReport(const std::string& monoPath, const std::string& ansiPath) {
  // The template ends with its own newline and has no "brellnx: ", so this is a complete line and
  // is not meant for failureLine or noteLine.
  return format(Message::kCheckReport,
                {{"monoPath", Quoted{monoPath}}, {"ansiPath", Quoted{ansiPath}}});
}

// --- The lock ---

namespace {

// The current directory is named ".".
std::string_view directoryNamed(const std::string& directory) {
  // The result is a view of the argument or of a literal, so it is good only while the caller's
  // string lives. Both users consume it within the same expression.
  return directory.empty() ? "." : std::string_view(directory);
}

}  // namespace

// The holder's process is named only where the system tells it.
std::string waitingForTheRun(const std::string& directory, std::optional<long long> holder,
                             long long seconds) {
  // Nests three deep: kFailureLine takes kWaitingForTheRun as {why}, which takes kHolder as
  // {holder}, which takes {process}, all from this one list. An empty directory, holder 412 and 30
  // seconds give "brellnx: waiting for the run in progress in '.' (process 412) to end, for at
  // most 30 seconds" and a newline.
  return format(Message::kFailureLine, {{"why", Message::kWaitingForTheRun},
                                        {"directory", Quoted{directoryNamed(directory)}},
                                        {"holder", holder ? Value(Message::kHolder) : Value("")},
                                        {"process", holder.value_or(0)},
                                        {"seconds", seconds}});
}

std::string gaveUpWaiting(const std::string& directory, std::optional<long long> holder,
                          long long seconds) {
  // Unlike waitingForTheRun this returns only the reason, without "brellnx: " or a newline. When
  // the holder is unknown, value_or(0) merely gives the field something to hold: {holder} is then
  // empty, so the 0 is never printed.
  return format(Message::kGaveUpWaiting, {{"holder", holder ? Value(Message::kHolder) : Value("")},
                                          {"process", holder.value_or(0)},
                                          {"directory", Quoted{directoryNamed(directory)}},
                                          {"seconds", seconds}});
}

std::string runsWithoutTheLock(std::string_view failure) {
  // The failure opens the sentence and is followed by a semicolon, so it must come without a full
  // stop, a newline or the "brellnx: " prefix.
  return format(Message::kRunsWithoutTheLock, {{"failure", failure}});
}

// --- A screen's turn ---

std::string waitingForTheScreen(std::string_view screen, const std::string& path,
                                long long seconds) {
  // Returns a whole line, prefix and newline included, as waitingForTheRun does, while
  // gaveUpOnTheScreen returns the bare reason.
  return format(Message::kFailureLine, {{"why", Message::kWaitingForTheScreen},
                                        {"screen", screen},
                                        {"path", Quoted{path}},
                                        {"seconds", seconds}});
}

std::string gaveUpOnTheScreen(std::string_view screen, const std::string& path, long long seconds) {
  return format(Message::kGaveUpOnTheScreen,
                {{"screen", screen}, {"path", Quoted{path}}, {"seconds", seconds}});
}

// --- The command line and the help ---

std::string usage() { return format(Message::kUsage, {{"promise", Message::kPromise}}); }

std::string versionLine(std::string_view version) {
  return format(Message::kVersionLine, {{"version", version}});
}

std::string unknownOption(std::string_view word) {
  // Already framed by kFailureLine, as are the three functions after it, so the result is printed
  // as it is. The word comes from the command line and is therefore quoted.
  return format(Message::kFailureLine, {{"why", Message::kUnknownOption}, {"word", Quoted{word}}});
}

std::string unexpectedOperand(std::string_view word) {
  return format(Message::kFailureLine,
                {{"why", Message::kUnexpectedOperand}, {"word", Quoted{word}}});
}

std::string oneOptionAtATime(std::string_view word) {
  return format(Message::kFailureLine,
                {{"why", Message::kOneOptionAtATime}, {"word", Quoted{word}}});
}

std::string optionTakesNoOperand(std::string_view option, std::string_view word) {
  // The option is inserted bare and the word in quotes: the option is one the program knows, while
  // the word can be anything the user typed.
  return format(
      Message::kFailureLine,
      {{"why", Message::kOptionTakesNoOperand}, {"word", Quoted{word}}, {"option", option}});
}

// --- Advice ---

std::string withThisCommand(std::string_view command) {
  // The command is inserted without quotes or escapes, because quotes put round it would be taken
  // for part of it. The caller must pass it ready to print and already quoted for the shell it is
  // meant for.
  return format(Message::kWithThisCommand, {{"command", command}});
}

std::string withThisCommandInPowerShell(std::string_view command) {
  return format(Message::kWithThisCommandInPowerShell, {{"command", command}});
}

// --- Mending the input files (--fix) ---

std::string promise() { return format(Message::kPromise); }

std::string fixOptionText(bool windows) {
  // Returns only the command's words, with no sentence round them, so that the result can fill
  // {command} in the messages below.
  return format(windows ? Message::kFixOptionWindows : Message::kFixOption);
}

std::string fixMendsIt(std::string_view command, std::string_view backup) {
  // Both arguments go in as they stand, so the backup's name appears unquoted here, though
  // keepingTheOldFileAs quotes it.
  return format(Message::kFixMendsIt, {{"command", command}, {"backup", backup}});
}

std::string fixRenamesIt(std::string_view command) {
  return format(Message::kFixRenamesIt, {{"command", command}});
}

std::string withFixAdvice(std::string_view advice, std::string_view fix) {
  // Joins two finished pieces with "; ", so neither may be empty or end in a full stop.
  return format(Message::kWithFixAdvice, {{"advice", advice}, {"fix", fix}});
}

namespace {

// Only a count of 1 is singular. The caller skips a count of 0, which would otherwise give the
// plural.
Message unitOf(std::size_t count, bool items) {
  if (items) return count == 1 ? Message::kFixOneItem : Message::kFixItems;
  return count == 1 ? Message::kFixOneLine : Message::kFixLines;
}

}  // namespace

// Gathers what was done in one list and what the user should still know in a second text, then
// picks one of three templates. The order of the steps below is the order in the report, so moving
// one moves its words.
std::string fixReport(const FixReportParts& parts) {
  std::vector<std::string> done;
  if (!parts.renamedFrom.empty()) {
    done.push_back(format(Message::kFixRenamedFrom, {{"found", Quoted{parts.renamedFrom}}}));
  }
  if (parts.fromUtf16) done.push_back(format(Message::kFixFromUtf16));
  if (parts.markRemoved) done.push_back(format(Message::kFixMarkRemoved));
  // A count of 0 means that nothing of this kind was converted, and the part is left out instead
  // of reading "0 lines converted".
  if (parts.fromUtf8 != 0) {
    done.push_back(format(Message::kFixFromUtf8, {{"count", parts.fromUtf8},
                                                  {"lines", unitOf(parts.fromUtf8, parts.items)}}));
  }
  if (parts.fromWindows1252 != 0) {
    // After the UTF-8 lines, the unit goes without saying: "2 lines converted from UTF-8, 1 from
    // Windows-1252".
    done.push_back(format(
        parts.fromUtf8 != 0 ? Message::kFixFromWindows1252Too : Message::kFixFromWindows1252,
        {{"count", parts.fromWindows1252}, {"lines", unitOf(parts.fromWindows1252, parts.items)}}));
  }
  if (parts.lineEndsMade) done.push_back(format(Message::kFixLineEnds));
  std::string listed;
  for (std::size_t i = 0; i < done.size(); ++i) {
    // Plain commas throughout, without the " and " of listSeparator: "converted from UTF-16, line
    // ends made CR LF".
    listed += i == 0 ? "" : ", ";
    listed += done[i];
  }
  // Each piece added here starts with its own "; ", so the pieces can be joined with nothing
  // between them and the text can stay empty.
  std::string named;
  for (const FixReportParts::Letter& letter : parts.replaced) {
    // Room for eight hexadecimal digits, more than the six of the highest code point, 10FFFF.
    char code[8];
    // In base 16 to_chars writes lower-case letters and no leading zeros, so the two steps below
    // bring the digits to the usual U+ form.
    const auto hex = std::to_chars(std::begin(code), std::end(code), letter.code, 16);
    std::string digits(code, hex.ptr);
    for (char& c : digits) c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
    // Pads to at least four digits: 151 becomes 0151, while 20AC and 1F600 stay as they are. The
    // comparison has to come first, because 4 minus a larger size would wrap round to a huge
    // unsigned count.
    digits.insert(0, digits.size() < 4 ? 4 - digits.size() : 0, '0');
    // The replacement is a single character, so it is viewed as a text of length 1 and quoted as
    // data. Passed as a bare char it would become a Value holding a number and print as its code.
    named += format(Message::kFixReplacedLetter,
                    {{"where", letter.where},
                     {"code", digits},
                     {"written", quotedData(std::string_view(&letter.written, 1), "")}});
  }
  if (!parts.mixedWhere.empty()) {
    named += format(Message::kFixMixedLine, {{"where", parts.mixedWhere}});
  }
  if (!parts.lookAtWhere.empty()) {
    named += format(Message::kFixLookAt, {{"where", parts.lookAtWhere}});
  }
  if (!parts.unsureWhere.empty()) {
    named += format(Message::kFixUnsureLine, {{"where", parts.unsureWhere}});
  }
  if (parts.ownerNotKept) named += format(Message::kFixOwnerNotKept);
  if (parts.attributesNotKept) named += format(Message::kFixAttributesNotKept);
  if (done.empty()) {
    return format(Message::kFixNothingToMend, {{"file", parts.file}, {"named", named}});
  }
  // An empty backup means that there is no old file to name, so the template that mentions one is
  // avoided.
  if (parts.backup.empty()) {
    return format(Message::kFixDone, {{"file", parts.file}, {"done", listed}, {"named", named}});
  }
  // The backup's name comes between what was done and the remarks, all three joined by semicolons:
  // "brellnx.dat: line ends made CR LF; the old file is brellnx.dat.bak", with the remarks after
  // it.
  return format(
      Message::kFixDoneKeeping,
      {{"file", parts.file}, {"done", listed}, {"backup", parts.backup}, {"named", named}});
}

std::string fixNotAFile(const std::string& file) {
  return format(Message::kFixNotAFile, {{"file", Quoted{file}}});
}

std::string fixHardLinks(const std::string& file, unsigned long long links) {
  // The sentence has only the plural "names", so it suits a count of two or more.
  return format(Message::kFixHardLinks, {{"file", Quoted{file}}, {"links", links}});
}

std::string fixReadOnly(const std::string& file, std::string_view command) {
  // The command is inserted bare, in the form fixOptionText returns, while the file is quoted.
  return format(Message::kFixReadOnly, {{"file", Quoted{file}}, {"command", command}});
}

std::string fixChanged(std::string_view file, std::string_view command) {
  // The file is unquoted here, since it opens the sentence as a subject, as in inputChanged.
  return format(Message::kFixChanged, {{"file", file}, {"command", command}});
}

std::string keepingTheOldFileAs(const std::string& backup) {
  // Starts with a space and is no sentence of its own, which is the shape fileFailure needs for
  // its purpose.
  return format(Message::kKeepingTheOldFileAs, {{"backup", Quoted{backup}}});
}

std::string renamedTo(const std::string& name) {
  // Shaped as a purpose too: with operation "rename", path a, name b and the reason "why",
  // fileFailure gives "cannot rename 'a' to 'b': why".
  return format(Message::kRenamedTo, {{"name", Quoted{name}}});
}

std::string fixTemporaryThere(const std::string& file, const std::string& temporary,
                              std::string_view command) {
  // Names the file to be mended and the temporary one in the way, in that order. Both are strings,
  // so swapping them would compile and tell the user to remove the input file.
  return format(Message::kFixTemporaryThere,
                {{"file", Quoted{file}}, {"temporary", Quoted{temporary}}, {"command", command}});
}

std::string fixLinkNotFollowed(const std::string& file) {
  return format(Message::kFixLinkNotFollowed, {{"file", Quoted{file}}});
}

}  // namespace brellnx
