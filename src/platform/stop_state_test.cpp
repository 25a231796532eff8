#include "platform/stop_state.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace brellnx::test {
namespace {

constexpr Stop kInt = Stop::kBreak;
constexpr Stop kTerm = Stop::kTerminate;
constexpr Stop kHup = Stop::kHangUp;
constexpr Stop kNone = Stop::kNone;

// What the run does between stops: it handles them (throws for one) or shows the break.
enum class Step { kHandle, kAcknowledge };

struct Before {
  std::vector<Stop> arrived;  // each arrives in turn...
  std::vector<Step> steps;    // ...then the run takes these steps
};

struct RuleRow {
  const char* name;
  std::vector<Before> before;  // in turn
  Stop stop;                   // the stop that arrives now
  StopPhase phase;             // the phase it arrives in
  StopAction action;           // what it does
  Stop waitGivesUpFor;         // a call the run starts now gives up for this
  Stop endsBy;                 // and the process ends by this
};
void PrintTo(const RuleRow& row, std::ostream* out) { *out << row.name; }

void replay(StopState& state, const std::vector<Before>& before) {
  for (const Before& part : before) {
    for (const Stop stop : part.arrived) state.arrive(stop);
    for (const Step step : part.steps) {
      if (step == Step::kHandle) state.markHandled();
      if (step == Step::kAcknowledge) state.acknowledge();
    }
  }
}

class StopRule : public testing::TestWithParam<RuleRow> {};

TEST_P(StopRule, SaysWhatAStopDoesInEachPhase) {
  const RuleRow& row = GetParam();
  StopState state;
  replay(state, row.before);
  EXPECT_EQ(state.phase(), row.phase);
  EXPECT_EQ(state.arrive(row.stop), row.action);
  EXPECT_EQ(state.unhandled(), row.waitGivesUpFor);
  EXPECT_EQ(state.strongest(), row.endsBy);
}

constexpr auto kHandle = Step::kHandle;
constexpr auto kAck = Step::kAcknowledge;
using enum StopPhase;
constexpr auto kAsk = StopAction::kAsk;
constexpr auto kEscape = StopAction::kEscape;
constexpr auto kEndWait = StopAction::kEndWait;

const RuleRow kRules[] = {
    // Before the banner, reading, writing: the first stop is asked for.
    {"ABreakWhileWorking", {}, kInt, kWorking, kAsk, kInt, kInt},
    {"ATerminateWhileWorking", {}, kTerm, kWorking, kAsk, kTerm, kTerm},
    {"AHangUpWhileWorking", {}, kHup, kWorking, kAsk, kHup, kHup},
    // A second stop before the run acted on the first: the escape, by the stop that counts.
    {"ASecondBreakBeforeTheRunActs", {{{kInt}, {}}}, kInt, kPending, kEscape, kInt, kInt},
    {"ATerminateAfterABreakBeforeTheRunActs",
     {{{kInt}, {}}},
     kTerm,
     kPending,
     kEscape,
     kInt,
     kTerm},
    {"ABreakAfterATerminateBeforeTheRunActs",
     {{{kTerm}, {}}},
     kInt,
     kPending,
     kEscape,
     kTerm,
     kTerm},
    {"ATerminateAfterAHangUpBeforeTheRunActs",
     {{{kHup}, {}}},
     kTerm,
     kPending,
     kEscape,
     kHup,
     kHup},
    // The run acts on the first (unwinding, showing the break): a later one is asked for, and
    // a terminate or hang-up outranks the break.
    {"ASecondBreakWhileTheBreakIsShown", {{{kInt}, {kHandle}}}, kInt, kActing, kAsk, kInt, kInt},
    {"ATerminateWhileTheBreakIsShown", {{{kInt}, {kHandle}}}, kTerm, kActing, kAsk, kInt, kTerm},
    {"AHangUpWhileATerminateUnwinds", {{{kTerm}, {kHandle}}}, kHup, kActing, kAsk, kTerm, kTerm},
    // The break is acknowledged: a later stop ends the wait for the key, and the process ends
    // by it.
    {"ABreakInTheKeyWait", {{{kInt}, {kHandle, kAck}}}, kInt, kAcknowledged, kEndWait, kInt, kInt},
    {"AHangUpInTheKeyWait", {{{kInt}, {kHandle, kAck}}}, kHup, kAcknowledged, kEndWait, kHup, kHup},
    {"ATerminateInTheKeyWait",
     {{{kInt}, {kHandle, kAck}}},
     kTerm,
     kAcknowledged,
     kEndWait,
     kTerm,
     kTerm},
    {"AThirdStopOnceTheBreakAndATerminateAreShown",
     {{{kInt}, {kHandle}}, {{kTerm}, {kAck}}},
     kInt,
     kAcknowledged,
     kEndWait,
     kTerm,
     kTerm},
    {"AThirdStopAfterTheWaitEnded",
     {{{kInt}, {kHandle, kAck}}, {{kInt}, {kHandle}}},
     kHup,
     kAcknowledged,
     kEndWait,
     kHup,
     kHup},
};

INSTANTIATE_TEST_SUITE_P(Rows, StopRule, testing::ValuesIn(kRules),
                         [](const testing::TestParamInfo<RuleRow>& row) { return row.param.name; });

// The escape's time: only a stop the run has not acted on by then ends the process.
TEST(StopRule, TheEscapeTimeEndsOnlyARunThatHasNotActed) {
  const struct {
    const char* name;
    std::vector<Before> before;
    StopAction action;
  } rows[] = {
      {"no stop", {}, StopAction::kNone},
      {"a break the run has not acted on", {{{kInt}, {}}}, kEscape},
      {"a terminate the run has not acted on", {{{kTerm}, {}}}, kEscape},
      {"a break the run acts on", {{{kInt}, {kHandle}}}, StopAction::kNone},
      {"a break that is shown", {{{kInt}, {kHandle, kAck}}}, StopAction::kNone},
  };
  for (const auto& row : rows) {
    StopState state;
    replay(state, row.before);
    EXPECT_EQ(actionAtEscapeTime(state.phase()), row.action) << row.name;
  }
}

// A terminate or hang-up that came while the break was shown is still pending once it is
// acknowledged, so that it ends the wait for the key at once.
TEST(StopRule, ATerminateThatCameWithTheBreakEndsTheKeyWaitAtOnce) {
  for (const Stop other : {kTerm, kHup}) {
    StopState state;
    state.arrive(kInt);
    state.markHandled();
    state.arrive(other);
    state.acknowledge();
    EXPECT_EQ(state.unhandled(), other);
    EXPECT_EQ(state.interrupting(), other);
    EXPECT_EQ(state.strongest(), other);
  }
}

// What a call gives up for, before it starts and once it was interrupted.
TEST(StopRule, ACallGivesUpForAStopTheRunHasNotActedOnOrAcknowledged) {
  StopState state;
  EXPECT_EQ(state.unhandled(), kNone) << "no stop";
  EXPECT_EQ(state.interrupting(), kNone) << "no stop";
  state.arrive(kInt);
  EXPECT_EQ(state.unhandled(), kInt) << "pending";
  EXPECT_EQ(state.interrupting(), kInt) << "pending";
  state.markHandled();
  EXPECT_EQ(state.unhandled(), kNone) << "the run acts on it: its own writes go on";
  EXPECT_EQ(state.interrupting(), kInt) << "the run acts on it: a wait that blocks gives up";
  state.acknowledge();
  EXPECT_EQ(state.unhandled(), kNone) << "shown";
  EXPECT_EQ(state.interrupting(), kNone) << "shown: the key wait waits";
  state.arrive(kInt);
  EXPECT_EQ(state.unhandled(), kInt) << "a later break";
  EXPECT_EQ(state.interrupting(), kInt) << "a later break";
}

}  // namespace
}  // namespace brellnx::test
