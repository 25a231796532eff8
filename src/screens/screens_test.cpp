#include "screens/screens.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/grid.h"

namespace brellnx::test {
namespace {

TEST(Grid, PlacesGamesInThreeColumnsOfFourBlocks) {
  using Entries = std::array<std::size_t, 3>;
  const struct {
    std::size_t block;
    GridLine line;
    Entries entries;
  } cases[] = {
      {1, GridLine::kA, {1, 3, 5}},    {1, GridLine::kB, {2, 4, 6}},
      {2, GridLine::kA, {7, 9, 11}},   {2, GridLine::kB, {8, 10, 12}},
      {3, GridLine::kA, {13, 15, 17}}, {3, GridLine::kB, {14, 16, 18}},
      {4, GridLine::kA, {19, 21, 23}}, {4, GridLine::kB, {20, 22, 24}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gridLine(c.block, c.line), c.entries) << "block " << c.block;
  }
}

TEST(Screens, OnlyTheFirstLineDependsOnWhatWasRead) {
  RunConfig config;
  ScoreBoard empty;
  ScoreBoard full;
  for (std::size_t i = 1; i <= kEntryCount; ++i) {
    full.entry(i).teamName.store("A very long team name");
    full.entry(i).score.store("1234");
  }
  for (const std::string& name : {std::string(), std::string("X"), std::string(300, 'n')}) {
    config.boardName = name;
    for (const ScoreBoard* board : {&empty, &full}) {
      const auto mono = monoScreenLines(config, *board);
      const auto ansi = ansiScreenLines(config, *board);
      ASSERT_EQ(mono.size(), 21u);
      ASSERT_EQ(ansi.size(), 21u);
      std::size_t monoBytes = 0;
      std::size_t ansiBytes = 0;
      for (const auto& line : mono) monoBytes += line.size() + 2;
      for (const auto& line : ansi) ansiBytes += line.size() + 2;
      EXPECT_EQ(monoBytes, 1098 + name.size());
      EXPECT_EQ(ansiBytes, 1566 + name.size());
      EXPECT_EQ(ansi[6].size(), 117u);
    }
  }
}

}  // namespace
}  // namespace brellnx::test
