#include "input/configuration.h"

#include <array>
#include <string>

#include "input/notices.h"
#include "input/text_reader.h"
#include "platform/advice.h"

namespace brellnx {
namespace {

// The longest board's name whose line 1 still fits an 80-column terminal in both screens: the
// ANSI screen's line 1 stands two columns further right and is 20 columns plus the name.
constexpr std::size_t kWidestBoardName = 60;

// The failure of a file that ends after `found` items.
[[noreturn]] void throwItemMissing(std::size_t found, const TextReader& reader) {
  std::string why = std::string(kConfigurationFile) + " holds " + std::to_string(found) +
                    (found == 1 ? " item" : " items") +
                    "; five are needed: the board's name, a spare item, the MONO screen's path, "
                    "the ANSI screen's path and the \"Scores from\" text";
  // Unix line ends join the lines into one item, which is the likelier cause.
  if (const std::size_t line = reader.firstLoneLineFeedLine()) {
    why += "; " + loneLineFeeds(kConfigurationFile, line);
  }
  throw RunError(why);
}

std::array<std::string, 5> readItems(TextReader& reader, StopCheck& stops) {
  std::array<std::string, 5> items;
  for (std::size_t found = 0; found < items.size(); ++found) {
    stops.check(Checkpoint::kBeforeRead);
    try {
      items[found] = reader.readItem();
    } catch (const TextReader::NothingLeft&) {
      throwItemMissing(found, reader);
    }
  }
  return items;
}

// One more item that holds text means that an unquoted comma probably moved the items down.
// Takes at most one more read.
std::string sixthItem(TextReader& reader, StopCheck& stops) {
  stops.check(Checkpoint::kBeforeRead);
  // The usual end, seen without the cost of an exception thrown and caught at every run.
  if (reader.atEnd()) return {};
  try {
    return reader.readItem();
  } catch (const TextReader::NothingLeft&) {
    return {};
  }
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
  return quoted(path.starts_with('/') ? path : "./" + path);
}

// The warning for screen paths written for Windows, on a system where they name other files:
// one for both paths when both are, since the cause is one.
std::string windowsPaths(const std::string& mono, const std::string& ansi) {
  const bool monoWindows = looksLikeWindowsPath(mono);
  const bool ansiWindows = looksLikeWindowsPath(ansi);
  if (!monoWindows && !ansiWindows) return {};
  constexpr std::string_view kWhy =
      "a backslash and a drive letter are ordinary characters of a name here, so ";
  if (monoWindows && ansiWindows) {
    return "items 3 and 4, the screens' paths " + quoted(mono) + " and " + quoted(ansi) +
           ", look like Windows paths, but " + std::string(kWhy) + "they name " +
           whereItLeads(mono) + " and " + whereItLeads(ansi) +
           "; write them with / between directories and no drive letter";
  }
  const std::string& path = monoWindows ? mono : ansi;
  return std::string(monoWindows ? "item 3, the MONO screen's path "
                                 : "item 4, the ANSI screen's path ") +
         quoted(path) + ", looks like a Windows path, but " + std::string(kWhy) + "it names " +
         whereItLeads(path) + "; write it with / between directories and no drive letter";
}

void noteSlips(RunState& state, const std::array<std::string, 5>& items, TextReader& reader,
               StopCheck& stops) {
  const auto warn = [&](const std::string& text) {
    state.warnings.push_back(std::string(kConfigurationFile) + ": " + text);
  };
  if (const std::size_t line = reader.firstLoneCarriageReturnLine()) {
    warn(loneCarriageReturn(kConfigurationFile, line));
  }
  // The texts that callers see, each character set once; paths are the system's own business.
  // A byte-order mark says the file is UTF-8, and its remedy converts all of it.
  const auto noteCharacterSet = [&](bool (*looksLike)(std::string_view),
                                    std::string (*words)(std::string_view, std::string_view)) {
    if (looksLike(items[0])) {
      warn(words(kConfigurationFile, "item 1 (the board's name)"));
    } else if (looksLike(items[4])) {
      warn(words(kConfigurationFile, "item 5 (the Scores from text)"));
    }
  };
  if (startsWithByteOrderMark(items[0])) {
    warn(byteOrderMark(kConfigurationFile));
  } else {
    noteCharacterSet(looksLikeUtf8, utf8Text);
    noteCharacterSet(looksLikeWindows1252, windows1252Text);
  }
  if (const std::string sixth = sixthItem(reader, stops); !sixth.empty()) {
    warn("it holds a sixth item, " + excerpt(sixth) +
         ", so an unquoted comma has probably moved the items down one place; put an item "
         "that holds a comma in double quotes");
  }
  if (windowsPathsAreNames()) {
    if (const std::string paths = windowsPaths(items[2], items[3]); !paths.empty()) warn(paths);
  }
  if (items[0].size() > kWidestBoardName) {
    warn("item 1, the board's name, is " + std::to_string(items[0].size()) +
         " characters long, so line 1 of the screens is wider than 80 columns and callers' "
         "terminals wrap it; keep it to " +
         std::to_string(kWidestBoardName) + " characters");
  }
}

}  // namespace

void readConfiguration(RunState& state, FileSystem& files, StopCheck& stops) {
  TextReader reader(files, kConfigurationFile);
  std::array<std::string, 5> items = readItems(reader, stops);
  noteSlips(state, items, reader, stops);
  if (longerThan(items[4], ScoresFrom::width())) {
    state.notes.push_back(std::string(kConfigurationFile) + ": " +
                          cutText("item 5, the Scores from text", items[4], ScoresFrom::width()));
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
