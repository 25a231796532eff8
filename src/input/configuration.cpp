#include "input/configuration.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "common/error.h"
#include "common/messages.h"
#include "input/encodings.h"
#include "input/mend.h"
#include "input/remedies.h"
#include "input/text_reader.h"
#include "platform/host_system.h"

namespace brellnx {
namespace {

// The longest board's name whose line 1 still fits an 80-column terminal in both screens: the
// ANSI screen's line 1 stands two columns further right and is 20 columns plus the name.
constexpr std::size_t kWidestBoardName = 60;

// The first item whose double quote runs past the end of the line it opens on.
struct LongQuote {
  std::size_t item = 0;  // numbered from 1; 0 when none did
  TextReader::QuoteLines lines;
  std::string value;
};

// Items 3 and 4, the screens' paths, which a warning spells as the failure that names them.
bool isScreenPath(std::size_t item) { return item == 3 || item == 4; }

// What the reader made of an item whose quote runs past its line: the reader's result stands,
// and the words say how it came about.
std::string longQuoteText(const LongQuote& quote) {
  return longQuote(quote.item, quote.lines.openLine, quote.lines.closeLine, quote.value,
                   isScreenPath(quote.item));
}

// The advice for line ends.
std::string lineEndAdvice() { return warningAdvice(Remedy::kCrLfLineEnds, kConfigurationFile); }

// The failure of a file that ends after `found` items, `empty` of them empty.
[[noreturn]] void throwItemMissing(std::size_t found, std::size_t empty, const TextReader& reader,
                                   const LongQuote& quote) {
  std::string why = itemsMissing(kConfigurationFile, found, empty);
  // A quote that runs on, or Unix line ends, join lines into one item: the likelier causes.
  // In a UTF-16 file, every line end is out of place, and its conversion is the one remedy.
  if (const Utf16 order = utf16In(reader.firstBytes()); order != Utf16::kNone) {
    throw RunError(why + "; " + utf16Warning(order, kConfigurationFile));
  }
  if (quote.item != 0) why += "; " + longQuoteText(quote);
  if (const std::size_t line = reader.firstLoneLineFeedLine()) {
    why += "; " + loneLineFeeds(line, lineEndAdvice());
  }
  throw RunError(why);
}

struct Items {
  std::array<std::string, 5> values;
  LongQuote longQuote;
};

Items readItems(TextReader& reader, StopCheck& stops) {
  Items items;
  std::size_t empty = 0;
  for (std::size_t found = 0; found < items.values.size(); ++found) {
    stops.check(Checkpoint::kBeforeRead);
    std::optional<std::string> item = reader.readItem();
    if (!item) throwItemMissing(found, empty, reader, items.longQuote);
    // A line of blanks is an item, and an empty one, as the reader reads it.
    if (item->empty()) ++empty;
    items.values[found] = std::move(*item);
    const TextReader::QuoteLines lines = reader.lastQuoteLines();
    if (reader.lastItemQuoted() && lines.closeLine != lines.openLine && items.longQuote.item == 0) {
      items.longQuote = {.item = found + 1, .lines = lines, .value = items.values[found]};
    }
  }
  return items;
}

// What follows item 5, as one look finds it: the sixth item, and how many items the file holds
// up to the last one that holds text.
struct PastTheFifth {
  std::string sixth;      // "" when it is empty, or there is none
  std::size_t items = 5;  // counted only where the sixth holds text
  bool allSeen = true;    // the look reached the end of the text, so no item is left uncounted
};

// One more item that holds text means that an unquoted comma probably moved the items down;
// many more, that the file holds more than its five items. The look takes at most 32766
// characters past item 5 in all, the longest text that one read may collect, whatever follows:
// the warning quotes only the sixth item's start and counts the items within the look, and no
// item after the fifth is ever used, so a longer one is no failure and the rest stays unread.
PastTheFifth lookPastTheFifthItem(TextReader& reader, StopCheck& stops) {
  PastTheFifth past;
  std::size_t reach = TextReader::kMaxLength;
  stops.check(Checkpoint::kBeforeRead);
  past.sixth = reader.readItemWithin(reach).value_or(std::string());
  if (past.sixth.empty()) return past;
  past.items = 6;
  for (std::size_t item = 7; reach > 0; ++item) {
    stops.check(Checkpoint::kBeforeRead);
    const std::optional<std::string> next = reader.readItemWithin(reach);
    if (!next) break;
    if (!next->empty()) past.items = item;
  }
  past.allSeen = reach > 0;
  return past;
}

// A drive letter (C:\, C:/, C:x) or a backslash, as in a path written for Windows.
bool looksLikeWindowsPath(std::string_view path) {
  const bool drive = path.size() >= 2 && path[1] == ':' &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive || path.find('\\') != std::string_view::npos;
}

// Where a screen path leads on a system that takes a backslash and a drive letter as
// ordinary characters of a name: under the current directory, unless it starts at the root.
std::string whereItLeads(const std::string& path) {
  return path.starts_with('/') ? path : "./" + path;
}

// The warning for screen paths written for Windows, on a system where they name other files:
// one for both paths when both are, since the cause is one.
std::string windowsPaths(const std::string& mono, const std::string& ansi) {
  const bool monoWindows = looksLikeWindowsPath(mono);
  const bool ansiWindows = looksLikeWindowsPath(ansi);
  if (!monoWindows && !ansiWindows) return {};
  if (monoWindows && ansiWindows) {
    return windowsScreenPaths(mono, ansi, whereItLeads(mono), whereItLeads(ansi));
  }
  const std::string& path = monoWindows ? mono : ansi;
  return windowsScreenPath(monoWindows, path, whereItLeads(path));
}

void noteSlips(RunState& state, const Items& read, TextReader& reader, StopCheck& stops) {
  const std::array<std::string, 5>& items = read.values;
  const auto warn = [&](const std::string& text) {
    state.warnings.push_back(inFile(kConfigurationFile, text));
  };
  // Every item of a UTF-16 file reads wrong, and its conversion mends all that at once.
  if (const Utf16 order = utf16In(reader.firstBytes()); order != Utf16::kNone) {
    warn(utf16Warning(order, kConfigurationFile));
    return;
  }
  if (read.longQuote.item != 0) warn(longQuoteText(read.longQuote));
  if (const std::size_t line = reader.firstLoneCarriageReturnLine()) {
    warn(loneCarriageReturn(line, lineEndAdvice()));
  }
  // The texts that callers see, each character set once; paths are the system's own business.
  // A byte-order mark says the file is UTF-8, and its remedy converts all of it.
  constexpr std::string_view kName = kBoardNameItem;
  constexpr std::string_view kFrom = kScoresFromItem;
  // The board's name in UTF-8 and the Scores from text in code page 437, or the other way
  // round, which one conversion of the whole file cannot mend.
  const HighBytes name = highBytesIn(items[0]);
  const HighBytes from = highBytesIn(items[4]);
  // The mend is offered only where it converts each UTF-8 item: a code page 437 item that is
  // also UTF-8 it leaves as it is.
  const bool mended = (name != HighBytes::kUtf8 || mendConvertsLine(items[0])) &&
                      (from != HighBytes::kUtf8 || mendConvertsLine(items[4]));
  const auto advice = [&](Remedy remedy) {
    return mended || remedy == Remedy::kFromWindows1252 ? warningAdvice(remedy, kConfigurationFile)
                                                        : remedyAdvice(remedy, kConfigurationFile);
  };
  const auto noteCharacterSet = [&](bool (*looksLike)(std::string_view),
                                    std::string (*words)(std::string_view, std::string_view),
                                    Remedy remedy) {
    if (looksLike(items[0])) {
      warn(words(kName, advice(remedy)));
    } else if (looksLike(items[4])) {
      warn(words(kFrom, advice(remedy)));
    }
  };
  if (startsWithByteOrderMark(items[0])) {
    warn(byteOrderMark(warningAdvice(Remedy::kFromUtf8AndMark, kConfigurationFile)));
  } else if (name == HighBytes::kBoth || from == HighBytes::kBoth) {
    const auto where = [&](HighBytes kind) {
      return std::string(name == kind ? kName : from == kind ? kFrom : "");
    };
    warn(entangledText(name == HighBytes::kBoth ? kName : kFrom, where(HighBytes::kUtf8),
                       where(HighBytes::kOther)));
  } else if ((name == HighBytes::kUtf8 && from == HighBytes::kOther) ||
             (name == HighBytes::kOther && from == HighBytes::kUtf8)) {
    warn(mixedText(name == HighBytes::kUtf8 ? kName : kFrom,
                   name == HighBytes::kUtf8 ? kFrom : kName, advice(Remedy::kFromUtf8ByLine)));
  } else {
    noteCharacterSet(looksLikeUtf8, utf8Text, Remedy::kFromUtf8);
    noteCharacterSet(looksLikeWindows1252, windows1252Text, Remedy::kFromWindows1252);
  }
  if (const PastTheFifth past = lookPastTheFifthItem(reader, stops); past.items == 6) {
    warn(sixthItem(past.sixth));
  } else if (past.items > 6) {
    warn(manyItems(past.items, past.allSeen, past.sixth));
  }
  if (windowsPathsAreNames()) {
    if (const std::string paths = windowsPaths(items[2], items[3]); !paths.empty()) warn(paths);
  }
  if (items[0].size() > kWidestBoardName) {
    warn(longBoardName(items[0].size(), kWidestBoardName));
  }
}

}  // namespace

void readConfiguration(RunState& state, FileSystem& files, StopCheck& stops) {
  TextReader reader(files, kConfigurationFile);
  Items read = readItems(reader, stops);
  noteSlips(state, read, reader, stops);
  std::array<std::string, 5>& items = read.values;
  if (longerThan(items[4], ScoresFrom::width())) {
    state.notes.push_back({.file = kConfigurationFile,
                           .where = std::string(kScoresFromCut),
                           .value = std::string(cutTextPart(items[4], ScoresFrom::width())),
                           .width = ScoresFrom::width()});
  }
  reader.close();

  RunConfig& config = state.config;
  config.boardName = std::move(items[0]);
  config.spareItem = std::move(items[1]);
  config.monoScreenPath = std::move(items[2]);
  config.ansiScreenPath = std::move(items[3]);
  config.scoresFrom.store(items[4]);
}

}  // namespace brellnx
