#include "input/configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/error.h"
#include "platform/host_system.h"
#include "support/errors.h"
#include "support/fake_file_system.h"
#include "support/stop_checks.h"

namespace brellnx::test {
namespace {

RunConfig readFrom(const std::string& bytes) {
  FakeFileSystem files;
  files.files["brellnx.cfg"].bytes = bytes;
  NoStop stops;
  RunState state;
  readConfiguration(state, files, stops);
  EXPECT_EQ(files.openFiles, 0) << "the configuration file was left open";
  return state.config;
}

std::string messageFor(const std::string& bytes) {
  return messageOf([&] { readFrom(bytes); });
}

TEST(Configuration, ReadsFiveItemsOneToALine) {
  const RunConfig config =
      readFrom("The Grid BBS\r\nspare\r\nout/scores.txt\r\nout/scores.ans\r\nSaturday\r\n");
  EXPECT_EQ(config.boardName, "The Grid BBS");
  EXPECT_EQ(config.spareItem, "spare");
  EXPECT_EQ(config.monoScreenPath, "out/scores.txt");
  EXPECT_EQ(config.ansiScreenPath, "out/scores.ans");
  EXPECT_EQ(config.scoresFrom.view(), "Saturday" + std::string(48, ' '));
}

TEST(Configuration, AnUnquotedCommaShiftsEveryLaterItem) {
  const RunConfig shifted = readFrom("Board, Inc\r\nspare\r\nmono\r\nansi\r\nfrom\r\n");
  EXPECT_EQ(shifted.boardName, "Board");
  EXPECT_EQ(shifted.spareItem, "Inc");
  EXPECT_EQ(shifted.monoScreenPath, "spare");
  EXPECT_EQ(shifted.ansiScreenPath, "mono");
  EXPECT_EQ(shifted.scoresFrom.view().substr(0, 5), "ansi ");

  const RunConfig quoted = readFrom("\"Board, Inc\"\r\nspare\r\nmono\r\nansi\r\nfrom\r\n");
  EXPECT_EQ(quoted.boardName, "Board, Inc");
  EXPECT_EQ(quoted.monoScreenPath, "mono");
}

TEST(Configuration, ItemsMayShareALineAndNothingAfterTheFifthMatters) {
  const RunConfig config = readFrom("b, s, m, a, f, more, and more\r\n");
  EXPECT_EQ(config.ansiScreenPath, "a");
  EXPECT_EQ(config.scoresFrom.view().substr(0, 2), "f ");
}

TEST(Configuration, ScoresFromIsCutOrPaddedTo56) {
  const std::string sixty(60, 'w');
  EXPECT_EQ(readFrom("b\r\ns\r\nm\r\na\r\n" + sixty + "\r\n").scoresFrom.view(),
            sixty.substr(0, 56));
  EXPECT_EQ(readFrom("b\r\ns\r\nm\r\na\r\n0123456789").scoresFrom.view(),
            "0123456789" + std::string(46, ' '));
}

TEST(Configuration, FailsWhenAnItemIsMissingAndSaysHowManyThereAre) {
  const auto missing = [](const std::string& found) {
    return "brellnx.cfg holds " + found +
           "; five are needed: the board's name, a spare item, the MONO screen's path, the ANSI "
           "screen's path and the \"Scores from\" text";
  };
  // Unix line ends join the lines into one item; the failure names the first line with them.
  const std::string lineEnds =
      " holds line feeds without carriage returns, so its lines read as one; give the file CR LF "
      "line ends (safe to repeat) " +
      std::string(
          hostSystem() == HostSystem::kPosix
              ? R"(with this command: sed -i -z 's/\r*\n\|\r/\r\n/g' brellnx.cfg)"
              : R"cmd(with this command in PowerShell, in the file's folder: $text = [Text.Encoding]::GetEncoding(28591).GetString([IO.File]::ReadAllBytes("$PWD\brellnx.cfg")) -replace "`r*`n|`r", "`r`n"; [IO.File]::WriteAllText("$PWD\brellnx.cfg", $text, [Text.Encoding]::GetEncoding(28591)))cmd") +
      (hostSystem() == HostSystem::kPosix ? "; brellnx --fix" : "; brellnx /fix") +
      " mends it (the old file is kept as brellnx.cfg.bak)";
  const struct {
    const char* label;
    std::string bytes;
    std::string message;
  } cases[] = {
      {"four items", "b\r\ns\r\nm\r\na\r\n", missing("4 items")},
      {"spaces for the fifth", "b\r\ns\r\nm\r\na\r\n   ", missing("4 items")},
      {"one item", "b", missing("1 item")},
      {"empty file", "", missing("0 items")},
      // A line of blanks is an item, an empty one, as the reader reads it.
      {"a line of blanks", "   \t \r\n", missing("1 item, an empty one")},
      {"two empty lines", "\r\n\r\n", missing("2 items, both empty")},
      {"an empty line among items", "b\r\n\r\nm\r\n", missing("3 items, one of them empty")},
      {"empty quotes", "\"\"\r\n  \r\nm\r\n\r\n", missing("4 items, 3 of them empty")},
      {"LF line ends", "board\nspare\nmono\nansi\nfrom\n",
       missing("1 item") + "; line 1" + lineEnds},
      {"CR LF lines, then LF lines", "board\r\nspare\r\nmono\nansi\nfrom\n",
       missing("3 items") + "; line 3" + lineEnds},
      {"a quote that closes lines later", "\"board\r\nspare\r\nmono\r\nansi\r\n\"from\"\r\n",
       missing("2 items") +
           "; item 1's double quote on line 1 is not closed on that line but on line 5, so item 1 "
           "is read as 'board^M^Jspare^M^Jmono^M^Jansi...', the lines between included; close the "
           "quote "
           "on the line where it opens"},
      {"a quote that opens on line 3 and never closes",
       "board\r\nspare\r\n\"mono\r\nansi\r\nfrom\r\n",
       missing("3 items") +
           "; item 3's double quote on line 3 is never closed, so item 3 is read as "
           "'mono^M^Jansi^M^Jfrom^M^J', the rest of the file included; close the quote on the line "
           "where it opens"},
      {"a quote over lines after one that did", "\"b\r\nx\",\"s\r\ny\"\r\n\"m\r\na",
       missing("3 items") +
           "; item 1's double quote on line 1 is not closed on that line but on line 2, so item 1 "
           "is read as 'b^M^Jx', the lines between included; close the quote on the line where it "
           "opens"},
  };
  for (const auto& c : cases) EXPECT_EQ(messageFor(c.bytes), c.message) << c.label;
}

// What follows the fifth item is counted within one look of at most 32766 characters: one
// item more is a comma that moved the items down, many more are more items than the file's
// five, and where the look ends first the count is a lower bound.
TEST(Configuration, ItemsPastTheFifthAreCountedWithinTheLook) {
  const std::string five = "b\r\ns\r\nm\r\na\r\nf\r\n";
  const std::string sixth =
      "brellnx.cfg: it holds a sixth item, 'Week 14', so an unquoted comma has probably moved the "
      "items down one place; put an item that holds a comma in double quotes";
  const auto many = [](const std::string& items) {
    return "brellnx.cfg: it holds " + items +
           ", not five: a sixth item, 'Week 14', and more after it, none of which is used; keep "
           "the file to its five items, one to a line, and put an item that holds a comma in "
           "double quotes";
  };
  std::string hundred = five;
  for (int i = 6; i <= 100; ++i) hundred += i == 6 ? "Week 14\r\n" : "x" + std::to_string(i) + ",";
  std::string pastTheLook = five + "Week 14,";
  // 32758 characters more within the look, two to an item, and more after them.
  for (int i = 0; i < 20'000; ++i) pastTheLook += "x,";
  const struct {
    const char* label;
    std::string bytes;
    std::vector<std::string> warnings;
  } cases[] = {
      {"five items", five, {}},
      {"a sixth item", five + "Week 14\r\n", {sixth}},
      {"a sixth item, then empty lines", five + "Week 14\r\n\r\n \r\n", {sixth}},
      {"an empty sixth item before a seventh", five + "\r\nWeek 14\r\n", {}},
      {"a seventh item", five + "Week 14, 7\r\n", {many("7 items")}},
      {"a hundred items", hundred, {many("100 items")}},
      {"items past the look", pastTheLook, {many("at least 16385 items")}},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    files.files["brellnx.cfg"].bytes = c.bytes;
    NoStop stops;
    RunState state;
    readConfiguration(state, files, stops);
    EXPECT_EQ(state.warnings, c.warnings) << c.label;
    EXPECT_EQ(state.config.scoresFrom.view().substr(0, 2), "f ") << c.label;
  }
}

// A drive letter is a letter, z included, and nothing between Z and a.
TEST(Configuration, ADrivePathIsALetterAndAColon) {
  if (!windowsPathsAreNames()) GTEST_SKIP() << "a drive path names a drive here";
  const struct {
    const char* path;
    bool windows;
  } cases[] = {
      {"z:scores.txt", true},  {"Z:scores.txt", true},  {"a:scores.txt", true},
      {"A:scores.txt", true},  {"_:scores.txt", false}, {"@:scores.txt", false},
      {"[:scores.txt", false}, {"`:scores.txt", false}, {"{:scores.txt", false},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    files.files["brellnx.cfg"].bytes =
        "b\r\ns\r\n" + std::string(c.path) + "\r\nscores.ans\r\nfrom\r\n";
    NoStop stops;
    RunState state;
    readConfiguration(state, files, stops);
    const bool warned =
        !state.warnings.empty() &&
        state.warnings.front().find("looks like a Windows path") != std::string::npos;
    EXPECT_EQ(warned, c.windows) << c.path;
  }
}

TEST(Configuration, FailsWhenTheFileCannotBeOpened) {
  FakeFileSystem files;
  NoStop stops;
  RunState state;
  EXPECT_THROW(readConfiguration(state, files, stops), RunError);
}

}  // namespace
}  // namespace brellnx::test
