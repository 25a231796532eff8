/*
 * Tests the waits for the directory's lock and for a screen's lock without real waiting. The fake
 * clock moves only when the loop under test sleeps, and the fake lock and the fake screen read
 * that same clock to decide when the other run lets go. Each case can therefore fix the moment of
 * release to the millisecond and compare the outcome, the exact words and the time spent. A clock
 * must be declared before the lock or screen that refers to it.
 */
#include "run/one_run_at_a_time.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "support/fake_current_directory.h"
#include "support/stop_checks.h"

namespace brellnx::test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Time that passes only by the wait's own sleeps; records the longest.
class FakeClock : public WaitClock {
 public:
  std::chrono::steady_clock::duration elapsed{};
  milliseconds longestSleep{0};

  std::chrono::steady_clock::time_point now() override {
    // The starting point does not matter, since the wait uses only the difference between two
    // readings.
    return std::chrono::steady_clock::time_point{} + elapsed;
  }
  void sleepFor(milliseconds time) override {
    elapsed += time;
    longestSleep = std::max(longestSleep, time);
  }
};

// A lock that another run holds until the clock reaches `freeAt`, and that a process with
// `pid` holds where one is given.
class FakeLock : public RunLock {
 public:
  FakeLock(FakeClock& clock, std::chrono::steady_clock::duration freeAt,
           std::optional<long long> pid, bool lockable)
      : clock_(clock), freeAt_(freeAt), pid_(pid), lockable_(lockable) {}
  int tries = 0;
  bool taken = false;

  LockTry tryLock() override {
    // Counted before the lockable check, so that refused tries count too.
    ++tries;
    if (!lockable_) return {LockTry::Result::kCannotLock, "Operation not supported"};
    // A lock counts as free at exactly `freeAt`: with 975 ms, the try made at 975 ms takes it.
    taken = clock_.elapsed >= freeAt_;
    return {taken ? LockTry::Result::kTaken : LockTry::Result::kHeld, {}};
  }
  // Gives the same process whatever the clock says; without one, the lines name no process.
  std::optional<long long> holder() override { return pid_; }

 private:
  FakeClock& clock_;
  std::chrono::steady_clock::duration freeAt_;
  std::optional<long long> pid_;
  bool lockable_;
};

struct TurnRow {
  const char* name;
  milliseconds freeAt;  // when the run in progress lets the lock go
  std::optional<long long> pid;
  bool lockable;
  RunOutcome outcome;
  // The whole lines in the order they are said, each with its prefix and line feed. A failure's
  // line is among them, because lockBoardDirectory sends it through the same report.
  std::vector<std::string> lines;
};
// GoogleTest finds this by its name and prints a row by its label instead of its raw bytes.
void PrintTo(const TurnRow& row, std::ostream* out) { *out << row.name; }

// The times sit on either side of the limits, in steps of the 25 ms between tries. A lock free at
// 975 ms is taken one try before the waiting line is due at 1000 ms. One free at 29975 ms is taken
// one try before the bound. One free at 30025 ms comes a try too late, as the wait gives up after
// the failed try at 30000 ms.
const TurnRow kTurns[] = {
    {.name = "FreeAtOnce",
     .freeAt = milliseconds(0),
     .pid = 77,
     .lockable = true,
     .outcome = RunOutcome::kComplete,
     .lines = {}},
    {.name = "FreeWithinASecondSaysNothing",
     .freeAt = milliseconds(975),
     .pid = 77,
     .lockable = true,
     .outcome = RunOutcome::kComplete,
     .lines = {}},
    {.name = "FreeAfterTwoSecondsSaysOnceThatItWaits",
     .freeAt = milliseconds(2000),
     .pid = 77,
     .lockable = true,
     .outcome = RunOutcome::kComplete,
     .lines = {"brellnx: waiting for the run in progress in '/srv/bbs/scores' (process 77) to end, "
               "for at most 30 seconds\n"}},
    {.name = "AHolderThatTheSystemDoesNotTellIsNotNamed",
     .freeAt = milliseconds(29975),
     .pid = std::nullopt,
     .lockable = true,
     .outcome = RunOutcome::kComplete,
     .lines =
         {"brellnx: waiting for the run in progress in '/srv/bbs/scores' to end, for at most 30 "
          "seconds\n"}},
    {.name = "HeldJustPastThirtySecondsFails",
     .freeAt = milliseconds(30025),
     .pid = 77,
     .lockable = true,
     .outcome = RunOutcome::kFailed,
     .lines = {"brellnx: waiting for the run in progress in '/srv/bbs/scores' (process 77) to end, "
               "for at most 30 seconds\n",
               "brellnx: another run (process 77) has held the directory '/srv/bbs/scores' for 30 "
               "seconds; this run gave up and wrote nothing\n"}},
    {.name = "ADirectoryThatCannotBeLockedIsWarnedOfOnce",
     .freeAt = milliseconds(0),
     .pid = std::nullopt,
     .lockable = false,
     .outcome = RunOutcome::kComplete,
     .lines =
         {"brellnx: warning: cannot lock '/srv/bbs/scores' so that runs there take turns: "
          "Operation not supported; this run goes on without the lock, and a run there at the same "
          "time can mix its screens with this one's\n"}},
};

class Turns : public testing::TestWithParam<TurnRow> {};

TEST_P(Turns, WaitForTheRunInProgressAsLongAsTheyMay) {
  const TurnRow& row = GetParam();
  FakeClock clock;
  FakeLock lock(clock, row.freeAt, row.pid, row.lockable);
  FakeCurrentDirectory directory;
  directory.directoryName = "/srv/bbs/scores";
  NoStop stops;
  std::vector<std::string> lines;
  LockWaitServices services{.lock = lock,
                            .directory = directory,
                            .stops = stops,
                            .clock = clock,
                            .report = [&](std::string_view line) { lines.emplace_back(line); }};
  EXPECT_EQ(lockBoardDirectory(services), row.outcome) << row.name;
  EXPECT_EQ(lines, row.lines) << row.name;
  // A directory that cannot be locked completes too, but without the lock being taken.
  EXPECT_EQ(lock.taken, row.outcome == RunOutcome::kComplete && row.lockable) << row.name;
  // Tried again at every slice, so that the lock is taken soon after it is let go, and no
  // slice so long that a stop waits for it.
  EXPECT_LE(clock.longestSleep, milliseconds(50)) << row.name;
  // The row that cannot be locked matches neither branch, as its wait ends at the first try.
  if (row.outcome == RunOutcome::kFailed) {
    EXPECT_GE(clock.elapsed, seconds(30)) << row.name;
    // The slack of 50 ms leaves room for the slice between tries to change a little without
    // changing this test.
    EXPECT_LT(clock.elapsed, seconds(30) + milliseconds(50)) << row.name;
  } else if (row.lockable) {
    // The wait may run past the release by less than 50 ms: for a release at 975 ms it must end
    // before 1025 ms.
    EXPECT_LT(clock.elapsed, row.freeAt + milliseconds(50)) << row.name;
  }
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Rows, Turns, testing::ValuesIn(kTurns),
                         [](const testing::TestParamInfo<TurnRow>& row) { return row.param.name; });

// A stop ends the wait at the next slice, whichever stop it is, and says nothing more.
TEST(Turns, AStopEndsTheWaitAtOnce) {
  for (const Stop stop : {Stop::kBreak, Stop::kTerminate, Stop::kHangUp}) {
    FakeClock clock;
    // Held for 60 seconds, past the bound of 30, so that the lock cannot come free before the wait
    // would give up. Only the stop can end it earlier.
    FakeLock lock(clock, seconds(60), 77, true);
    FakeCurrentDirectory directory;
    StopAt stops(50, stop);  // after 49 slices, over a second
    std::vector<std::string> lines;
    LockWaitServices services{.lock = lock,
                              .directory = directory,
                              .stops = stops,
                              .clock = clock,
                              .report = [&](std::string_view line) { lines.emplace_back(line); }};
    EXPECT_EQ(lockBoardDirectory(services), RunOutcome::kStopped) << static_cast<int>(stop);
    // Each pass tries the lock and then checks for a stop, so the 50th check follows the 50th try.
    // By then 49 sleeps of 25 ms have passed, 1225 ms in all.
    EXPECT_EQ(lock.tries, 50);
    // The waiting line was said at 1000 ms, and the stop itself adds no line.
    EXPECT_EQ(lines.size(), 1u) << "only that it waited";
    EXPECT_FALSE(lock.taken);
  }
}

// A screen's file that another run writes until the clock reaches `freeAt`.
class HeldScreen : public OutputFile {
 public:
  HeldScreen(FakeClock& clock, std::chrono::steady_clock::duration freeAt, bool lockable)
      : clock_(clock), freeAt_(freeAt), lockable_(lockable) {}
  bool taken = false;

  // The wait calls only tryLockForWriting, so the other members do nothing or return empty values.
  FileIdentity identity() const override { return {}; }
  bool canBeCut() const override { return true; }
  void cutHere() override {}
  void write(std::string_view) override {}
  void close() override {}
  FileStamp openedStamp() const override { return {}; }
  std::unique_ptr<InputFile> reopenForReading() override { return nullptr; }
  LockTry tryLockForWriting() override {
    if (!lockable_) return {LockTry::Result::kCannotLock, "No locks available"};
    // The same rule as in FakeLock, so that the rows below can use the same times as the
    // directory's.
    taken = clock_.elapsed >= freeAt_;
    return {taken ? LockTry::Result::kTaken : LockTry::Result::kHeld, {}};
  }

 private:
  FakeClock& clock_;
  std::chrono::steady_clock::duration freeAt_;
  bool lockable_;
};

// A screen that another run writes is waited for as the directory is, within the same bound,
// and named: its turn ends the wait; past the bound the run fails; a screen that cannot be
// locked is warned of, and written all the same.
TEST(Turns, AScreenThatAnotherRunWritesIsWaitedForAsTheDirectoryIs) {
  // Shared by the row that gets its turn after two seconds and the one that gives up, since both
  // pass the first second.
  const std::string waiting =
      "brellnx: waiting for the run in progress on the MONO screen '../shared/scores.txt' to "
      "end, for at most 30 seconds\n";
  const struct {
    const char* label;
    milliseconds freeAt;
    bool lockable;
    std::vector<std::string> lines;
    // The bare text of the RunError, with no program name in front and no line feed, because
    // waitForScreenTurn throws it and does not report it.
    std::string failure;  // "" for a run that goes on
    // Read from the RunState, where the wait leaves them; they do not appear in `lines`.
    std::vector<std::string> warnings;
  } rows[] = {
      {"free at once", milliseconds(0), true, {}, "", {}},
      {"free after two seconds", milliseconds(2000), true, {waiting}, "", {}},
      {"held past thirty seconds",
       milliseconds(30025),
       true,
       {waiting},
       "another run has held the MONO screen '../shared/scores.txt' for 30 seconds; this run "
       "gave up and left it as it was",
       {}},
      {"no locks there",
       milliseconds(0),
       false,
       {},
       "",
       {"cannot lock '../shared/scores.txt' so that runs there take turns: No locks available; "
        "this run goes on without the lock, and a run there at the same time can mix its "
        "screens with this one's"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // A new clock for each row, since time left over from the row before would make the next
    // screen free too early.
    FakeClock clock;
    HeldScreen screen(clock, row.freeAt, row.lockable);
    NoStop stops;
    std::vector<std::string> lines;
    ScreenWaitServices services{.stops = stops,
                                .clock = clock,
                                .report = [&](std::string_view line) { lines.emplace_back(line); }};
    RunState state;
    std::string failure;
    // Only the RunError of giving up is expected here. Its text is kept and compared below, so a
    // row that should go on also fails if the wait throws one.
    try {
      waitForScreenTurn(state, screen, "the MONO screen", "../shared/scores.txt", services);
    } catch (const RunError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, row.failure);
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(state.warnings, row.warnings);
    // True only for a turn really taken: a screen without locks goes on with no failure, yet
    // `taken` stays false.
    EXPECT_EQ(screen.taken, row.failure.empty() && row.lockable);
    EXPECT_LE(clock.longestSleep, milliseconds(50));
    // Only the row that gives up is held to the bound here; for the rows that go on, the words and
    // the lock show that they ended in time.
    if (!row.failure.empty()) {
      EXPECT_LT(clock.elapsed, seconds(30) + milliseconds(50));
    }
  }
}

}  // namespace
}  // namespace brellnx::test
