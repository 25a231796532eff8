// What the sysop is told on standard error about input that a run goes on past, over the real
// binary. A warning never changes a screen or the status.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/program.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

std::string withUnixLineEnds(std::string text) {
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

std::string golden(const std::string& fixture, const std::string& file) {
  return readFile(goldenFixture(fixture) / file);
}

// The screens of fixture "empty" with `team` as the first team's name, as it shows in both.
struct Screens {
  std::string mono;
  std::string ansi;
};
Screens emptyButFirstTeam(const std::string& team) {
  Screens screens{golden("empty", "scores.txt"), golden("empty", "scores.ans")};
  const auto line7 = [](const std::string& screen) {
    std::size_t at = 0;
    for (int line = 1; line < 7; ++line) at = screen.find("\r\n", at) + 2;
    return at;
  };
  screens.mono.replace(line7(screens.mono) + 1, team.size(), team);
  screens.ansi.replace(line7(screens.ansi) + std::string("\x1b[1;33m  ").size(), team.size(), team);
  return screens;
}

const char kLineEnds[] =
    " holds line feeds without carriage returns, so its lines read as one; save the file with "
    "CR LF line ends";

TEST(Warnings, TellTheSysopAndChangeNeitherScreenNorStatus) {
  const std::string fullData = golden("full", "brellnx.dat");
  const std::string lfData = withUnixLineEnds(fullData);
  const Screens full{golden("full", "scores.txt"), golden("full", "scores.ans")};
  struct Case {
    const char* label;
    std::string config;
    std::string data;
    int status;
    std::string err;
    std::optional<Screens> screens;  // none: no screen is written
  } cases[] = {
      {"CR LF line ends", golden("full", "brellnx.cfg"), fullData, 0, "", full},
      {"the examples", readFile(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.cfg"),
       readFile(fs::path(BRELLNX_SOURCE_DIR) / "examples" / "brellnx.dat"), 0, "", std::nullopt},
      {"a data file with Unix line ends", golden("empty", "brellnx.cfg"), lfData, 0,
       std::string("brellnx: warning: brellnx.dat: line 1") + kLineEnds + "\n",
       emptyButFirstTeam(lfData.substr(0, 16))},
      {"CR LF lines, then Unix lines", golden("full", "brellnx.cfg"),
       "Lions\r\n21\r\nTigers\n14\nBears\r\n7\n", 0,
       std::string("brellnx: warning: brellnx.dat: line 3") + kLineEnds + "\n", std::nullopt},
      {"a configuration with Unix line ends", withUnixLineEnds(golden("full", "brellnx.cfg")),
       fullData, 1,
       std::string("brellnx: brellnx.cfg: an item is missing (five are needed); line 1") +
           kLineEnds + "\n",
       std::nullopt},
      {"fifty lines", golden("full", "brellnx.cfg"), fullData + "line 49 ignored\r\n50\r\n", 0,
       "brellnx: warning: brellnx.dat: the file holds more than twelve games; the lines after "
       "line 48 are not shown\n",
       full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedTempDir dir;
    writeFile(dir / "brellnx.cfg", c.config);
    writeFile(dir / "brellnx.dat", c.data);
    const ProgramResult result = runProgram(dir.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.err, c.err);
    if (c.screens) {
      EXPECT_EQ(readFile(dir / "scores.txt"), c.screens->mono);
      EXPECT_EQ(readFile(dir / "scores.ans"), c.screens->ansi);
    }
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "scores.txt"));
    }
    EXPECT_EQ(readFile(dir / "brellnx.cfg"), c.config);
    EXPECT_EQ(readFile(dir / "brellnx.dat"), c.data);
  }
}

}  // namespace
}  // namespace brellnx::test
