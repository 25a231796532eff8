#include "platform/stop_state.h"

namespace brellnx {

StopAction StopState::arrive(Stop stop) {
  const StopPhase before = phase();
  const int number = static_cast<int>(stop);
  if (first() == Stop::kNone) first_.store(number);
  if (stop != Stop::kBreak && load(firstOther_) == Stop::kNone) firstOther_.store(number);
  arrived_.store(arrived_.load() + 1);
  return actionFor(before);
}

StopPhase StopState::phase() const {
  if (breakShown_.load()) return StopPhase::kAcknowledged;
  if (arrived_.load() == 0) return StopPhase::kWorking;
  return handled_.load() == 0 ? StopPhase::kPending : StopPhase::kActing;
}

Stop StopState::unhandled() const {
  if (arrived_.load() == handled_.load()) return Stop::kNone;
  return breakShown_.load() ? strongest() : first();
}

Stop StopState::interrupting() const {
  if (arrived_.load() == acknowledged_.load()) return Stop::kNone;
  return breakShown_.load() ? strongest() : first();
}

void StopState::markHandled() { handled_.store(arrived_.load()); }

void StopState::acknowledge() {
  const bool outranked = first() == Stop::kBreak && load(firstOther_) != Stop::kNone;
  const int arrived = arrived_.load();
  acknowledged_.store(outranked ? arrived - 1 : arrived);
  handled_.store(acknowledged_.load());
  breakShown_.store(true);
}

Stop StopState::strongest() const {
  const Stop other = load(firstOther_);
  return other != Stop::kNone ? other : first();
}

}  // namespace brellnx
