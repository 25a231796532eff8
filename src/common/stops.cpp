#include "common/stops.h"

namespace brellnx {

StopAction actionFor(StopPhase phase) {
  switch (phase) {
    case StopPhase::kWorking:
    case StopPhase::kActing:
      return StopAction::kAsk;
    case StopPhase::kPending:
      // A second stop before the run acted on the first: it is stuck in a call that nothing
      // cancels, and only ending the process answers.
      return StopAction::kEscape;
    case StopPhase::kAcknowledged:
      return StopAction::kEndWait;
  }
  return StopAction::kAsk;
}

StopAction actionAtEscapeTime(StopPhase phase) {
  return phase == StopPhase::kPending ? StopAction::kEscape : StopAction::kNone;
}

}  // namespace brellnx
