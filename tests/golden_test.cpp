// The real readers and writers on the committed fixtures, in this process, in a temporary
// directory: the screens byte for byte on every platform, with no program started.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/current_directory.h"
#include "platform/file_system.h"
#include "run/run.h"
#include "support/fake_terminal.h"
#include "support/stop_checks.h"
#include "support/temp_dir.h"

namespace brellnx::test {
namespace {

namespace fs = std::filesystem;

// Makes `dir` the current directory for as long as it lives.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path previous_;
};

// One run in `dir` on this machine's file system; returns its outcome, with the failure line
// and any warnings in `errors`.
RunOutcome runIn(const ScopedTempDir& dir, std::string& errors) {
  InDirectory here(dir.path());
  const auto files = makeFileSystem();
  const auto directory = makeCurrentDirectory();
  NoStop stops;
  FakeTerminal terminal;
  FakeKeyboard keyboard;
  TextScreen screen(terminal);
  const auto note = [&](std::string_view line) { errors += line; };
  RunServices services{.files = *files,
                       .directory = *directory,
                       .stops = stops,
                       .screen = screen,
                       .keyboard = keyboard,
                       .reportFailure = note,
                       .reportWarning = note};
  return runOnce(services);
}

TEST(Golden, BothScreensAreWrittenByteForByte) {
  for (const std::string& fixture : goldenFixtures()) {
    ScopedTempDir dir;
    copyFixture(fixture, dir);
    // A longer screen from an earlier run is replaced, not overwritten in part.
    writeFile(dir / "scores.txt", std::string(5000, 'o'));
    std::string errors;
    EXPECT_EQ(runIn(dir, errors), RunOutcome::kComplete) << fixture;
    EXPECT_EQ(errors, "") << fixture << ": correct files give no warning";
    expectFixtureWritten(fixture, dir);
  }
}

TEST(Golden, TheSamePathForBothScreensHoldsTheAnsiScreen) {
  ScopedTempDir dir;
  copyFixture("full", dir);
  writeFile(dir / "brellnx.cfg", configWith("same", "same"));
  std::string errors;
  EXPECT_EQ(runIn(dir, errors), RunOutcome::kComplete) << errors;
  EXPECT_EQ(readFile(dir / "same"), readFile(goldenFixture("full") / "scores.ans"));
}

}  // namespace
}  // namespace brellnx::test
