#include "common/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

// The lines of `text`, each without its line feed, numbered from 1.
std::vector<std::pair<std::size_t, std::string>> linesOf(const std::string& text) {
  std::vector<std::pair<std::size_t, std::string>> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(lines.size() + 1, text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The catalogue as src/common/messages.txt writes it: "name: words", a line break in the
// words as \n at the end of the line, and a backslash as \\.
std::vector<std::pair<std::size_t, std::string>> listing() {
  std::string text;
  for (const MessageTemplate& message : messageCatalogue()) {
    text.append(message.name).append(": ");
    for (const char c : message.text) {
      if (c == '\\') {
        text += "\\\\";
      } else if (c == '\n') {
        text += "\\n\n";
      } else {
        text += c;
      }
    }
    if (text.back() != '\n') text += '\n';
  }
  return linesOf(text);
}

// The lines of the fixture that are not comments, each with its number in the file.
std::vector<std::pair<std::size_t, std::string>> fixture() {
  std::vector<std::pair<std::size_t, std::string>> lines = linesOf(
      readFile(std::filesystem::path(BRELLNX_SOURCE_DIR) / "src" / "common" / "messages.txt"));
  std::erase_if(lines, [](const auto& line) { return line.second.starts_with('#'); });
  return lines;
}

// A change of wording is made in the fixture too, on purpose, and a fixture that a change
// garbled fails here. The first line that differs is told, as the lines after it may only
// have moved.
TEST(Messages, TheFixtureHoldsEveryMessageWordForWord) {
  const std::vector<std::pair<std::size_t, std::string>> catalogue = listing();
  const std::vector<std::pair<std::size_t, std::string>> file = fixture();
  for (std::size_t i = 0; i < std::max(catalogue.size(), file.size()); ++i) {
    const std::string listed = i < catalogue.size() ? catalogue[i].second : "(nothing)";
    const std::string fixed = i < file.size() ? file[i].second : "(nothing)";
    if (listed == fixed) continue;
    ADD_FAILURE() << "messages.txt line " << (i < file.size() ? file[i].first : 0)
                  << " differs from the catalogue\n  catalogue: " << listed
                  << "\n  messages.txt: " << fixed;
    break;
  }
}

// Each {name} is a name of letters and digits in a pair of braces, and no other brace stands
// in a text, so that the formatter finds every part; each message's name is its own.
TEST(Messages, APlaceholderIsANameInBraces) {
  std::set<std::string_view> names;
  for (const MessageTemplate& message : messageCatalogue()) {
    EXPECT_TRUE(names.insert(message.name).second) << message.name << " twice";
    const std::string_view text = message.text;
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (text[at] == '}') ADD_FAILURE() << message.name << ": a } with no { before it";
      if (text[at] != '{') continue;
      std::size_t end = at + 1;
      while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
      EXPECT_TRUE(end > at + 1 && end < text.size() && text[end] == '}')
          << message.name << ": a { at " << at << " that opens no name";
      at = end;
    }
  }
}

// Each message's function fills in every part of its text, from parts that hold no brace.
TEST(Messages, EveryPartIsFilledIn) {
  const std::vector<std::string> texts = {
      failureLine("why"),
      warningLine("warning"),
      noteLine("note"),
      inFile("brellnx.dat", "text"),
      emptyFile("brellnx.dat"),
      itemTooLong("brellnx.cfg", 4096),
      lineTooLong("brellnx.dat", 4096),
      inputNotFound("brellnx.cfg", "", "reason"),
      inputNotFound("brellnx.cfg", "/home/bbs", "reason"),
      hiddenExtensionHint("brellnx.cfg.txt", "brellnx.cfg", "advice"),
      otherCaseHint({"BRELLNX.CFG"}, "brellnx.cfg"),
      otherCaseHint({"BRELLNX.CFG", "Brellnx.cfg"}, "brellnx.cfg"),
      lineNumbered(3),
      loneLineFeeds(3, "advice"),
      loneCarriageReturn(3, "advice"),
      byteOrderMark("advice"),
      utf8Text("line 3", "advice"),
      windows1252Text("line 3", "advice"),
      mixedText("line 3", "line 5", "advice"),
      entangledText("line 3", "", ""),
      entangledText("line 3", "line 5", ""),
      entangledText("line 3", "", "line 9"),
      entangledText("line 3", "line 5", "line 9"),
      utf16WithMarkText("advice"),
      utf16LittleEndianText("advice"),
      utf16BigEndianText("advice"),
      cutText("line 3", "Kansas City Chiefs", 16),
      itemsMissing("brellnx.cfg", 1, 0),
      itemsMissing("brellnx.cfg", 4, 0),
      itemsMissing("brellnx.cfg", 1, 1),
      itemsMissing("brellnx.cfg", 2, 2),
      itemsMissing("brellnx.cfg", 3, 3),
      itemsMissing("brellnx.cfg", 3, 1),
      itemsMissing("brellnx.cfg", 4, 2),
      longQuote(1, 1, 0, "value", false),
      longQuote(1, 1, 5, "value", false),
      longQuote(3, 1, 5, "value", true),
      sixthItem("value"),
      manyItems(100, true, "value"),
      manyItems(7, false, "value"),
      windowsScreenPaths("C:\\a", "C:\\b", "./C:\\a", "./C:\\b"),
      windowsScreenPath(true, "C:\\a", "./C:\\a"),
      windowsScreenPath(false, "C:\\b", "./C:\\b"),
      longBoardName(61, 60),
      teamAndScoreOnOneLine(3, "Buffalo 27"),
      scoreWithNote(4, "27 OT", "27 "),
      longScore(4, "2727"),
      slipStartsAt(5, "Miami"),
      tabInLine(3),
      moreThanTwelveGames(),
      fileFailure("create", "out/news.ans", kForWriting, "reason", ""),
      fileFailure("write", "out/news.ans", "", "reason", "note"),
      heldNote(0),
      heldNote(1),
      heldNote(2),
      isAFileNote("out"),
      noDirectoryNote("out"),
      fifoScreen("out/news.ans"),
      leaseOnScreen("out/news.ans", 45),
      processorTimeUsedUp(),
      emptyScreenItem(kMonoScreenItem),
      emptyScreenPath(),
      dosDeviceName("NUL"),
      screenIsAnInput(kMonoScreenName, "brellnx.dat", kScoreFileRole, "brellnx.dat"),
      sharedScreenFile("out/news"),
      standardStreamIsAnInput(kStandardOutputName, kConfigurationFileRole, "brellnx.cfg"),
      inputChanged("brellnx.dat"),
      outOfMemory(),
      internalError("what"),
      unnamedSystemError(4242),
      standardOutputFailure("reason"),
      cursorOutside(26, 81, 25, 80),
      terminalTooSmall(40, 12, 48, 16, 80, 25),
      checkReport("out/news.txt", "out/news.ans"),
      waitingForTheRun("", std::nullopt, 30),
      waitingForTheRun("/bbs", 4242, 30),
      gaveUpWaiting("", std::nullopt, 30),
      gaveUpWaiting("/bbs", 4242, 30),
      runsWithoutTheLock("failure"),
      usage(),
      versionLine("1.0"),
      unknownOption("-x"),
      unexpectedOperand("x"),
      oneOptionAtATime("--help"),
      optionTakesNoOperand("--check", "x"),
      withThisCommand("command"),
      withThisCommandInPowerShell("command"),
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find_first_of("{}"), std::string::npos) << text;
  }
}

// The forms that no other test shows whole: the parts chosen by a count, by what the system
// tells and by where a file's kinds of text stand, and the numbers put in their places.
TEST(Messages, TheVariantsOfAMessageReadAsSentences) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {itemsMissing("brellnx.cfg", 1, 1),
       "brellnx.cfg holds 1 item, an empty one; five are needed: the board's name, a spare item, "
       "the MONO screen's path, the ANSI screen's path and the \"Scores from\" text"},
      {itemsMissing("brellnx.cfg", 2, 2).substr(0, 38), "brellnx.cfg holds 2 items, both empty;"},
      {itemsMissing("brellnx.cfg", 4, 4).substr(0, 37), "brellnx.cfg holds 4 items, all empty;"},
      {itemsMissing("brellnx.cfg", 3, 1).substr(0, 45),
       "brellnx.cfg holds 3 items, one of them empty;"},
      {itemsMissing("brellnx.cfg", 4, 2).substr(0, 43),
       "brellnx.cfg holds 4 items, 2 of them empty;"},
      {manyItems(100, true, "Week 14"),
       "it holds 100 items, not five: a sixth item, 'Week 14', and more after it, none of which is "
       "used; keep the file to its five items, one to a line, and put an item that holds a comma "
       "in double quotes"},
      {manyItems(7, false, "Week 14").substr(0, 28), "it holds at least 7 items, n"},
      {heldNote(0), "(the file is now empty)"},
      {heldNote(1), "(the file now holds its first 1 byte and ends mid-screen)"},
      {heldNote(4242), "(the file now holds its first 4242 bytes and ends mid-screen)"},
      {entangledText("line 3", "", ""),
       "line 3 mixes UTF-8 and code page 437 text (an edit made in a UTF-8 editor), so no command "
       "can tell which of its characters to convert; retype the letters outside ASCII on those "
       "lines in an editor set to code page 437"},
      {entangledText("line 3", "line 5", ""),
       "line 3 mixes UTF-8 and code page 437 text (an edit made in a UTF-8 editor), so no command "
       "can tell which of its characters to convert; UTF-8 stands on line 5; retype the letters "
       "outside ASCII on those lines in an editor set to code page 437"},
      {entangledText("line 3", "", "lines 7 and 9"),
       "line 3 mixes UTF-8 and code page 437 text (an edit made in a UTF-8 editor), so no command "
       "can tell which of its characters to convert; code page 437 stands on lines 7 and 9; "
       "retype the letters outside ASCII on those lines in an editor set to code page 437"},
      {cursorOutside(-1, 81, 25, 80),
       "cannot place the cursor at row -1, column 81: the screen has 25 rows of 80 columns"},
      {unnamedSystemError(4294967295UL), "system error 4294967295"},
      {gaveUpWaiting("", 4242, 30),
       "another run (process 4242) has held the directory '.' for 30 seconds; this run gave up "
       "and wrote nothing"},
      {fileFailure("write", "out/news.ans", "", "No space left on device", heldNote(12)),
       "cannot write 'out/news.ans': No space left on device (the file now holds its first 12 "
       "bytes and ends mid-screen)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Messages, AnExcerptStaysOnePlainShortLine) {
  EXPECT_EQ(excerpt("Kansas City"), "'Kansas City'");
  // Until the terminal is told, it is taken to read bytes as they stand: caret escapes.
  EXPECT_EQ(excerpt("Tigers\n14\x1b[2J"), "'Tigers^J14^[[2J'");
  EXPECT_EQ(excerpt("a\x1f"
                    "b\x7f"
                    "c \x80~\xA0"),
            "'a^_b^?c M-^@~\xA0'")
      << "31, DEL and 128 made safe; 32, 126 and 160 stay";
  EXPECT_EQ(excerpt(std::string(30, 'x')), "'" + std::string(24, 'x') + "...'");
  EXPECT_EQ(cutText("line 3", "Kansas\tCity Chiefs", 16),
            "line 3, 'Kansas^ICity Chiefs', shows as its first 16 characters, 'Kansas^ICity Chie'");
}

// A long text is kept only as far as its note quotes it; the note must not change for that.
TEST(Messages, ACutTextsNoteIsTheSameForThePartThatItQuotes) {
  for (const std::size_t width : {std::size_t{16}, std::size_t{56}}) {
    for (const std::size_t length : {16, 24, 25, 26, 56, 57, 32766}) {
      std::string value(length, 'x');
      value.back() = 'y';  // a note that quotes the last character shows a part too short
      SCOPED_TRACE(testing::Message() << "width " << width << ", length " << length);
      EXPECT_EQ(cutText("line 1", cutTextPart(value, width), width),
                cutText("line 1", value, width));
    }
  }
}

TEST(Messages, AListOfNumbersReadsAsEnglish) {
  EXPECT_EQ(numberList("line", {3}), "line 3");
  EXPECT_EQ(numberList("line", {3, 5}), "lines 3 and 5");
  EXPECT_EQ(numberList("line", {3, 5, 9}), "lines 3, 5 and 9");
}

// A text with each run of spaces and line ends made one space, as a document wraps it.
std::string rewrapped(std::string_view text) {
  std::string words;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank) {
      words += c;
    } else if (!words.empty() && words.back() != ' ') {
      words += ' ';
    }
  }
  return words;
}

// The promise of what changes the input files is one sentence, written once here and given
// word for word by the help, the READMEs, the manual and the package's description, each
// wrapping its lines as it does.
TEST(Messages, ThePromiseIsOneSentenceEverywhere) {
  const std::string sentence = promise();
  EXPECT_NE(usage().find(sentence), std::string::npos) << "the help";
  const std::filesystem::path sources(BRELLNX_SOURCE_DIR);
  for (const std::filesystem::path& file :
       {sources / "README.md", sources / "packaging" / "windows" / "README.txt",
        sources / "docs" / "brellnx.1", sources / "CMakeLists.txt"}) {
    EXPECT_NE(rewrapped(readFile(file)).find(rewrapped(sentence)), std::string::npos) << file;
  }
}

}  // namespace
}  // namespace brellnx::test
