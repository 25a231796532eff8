#ifndef BRELLNX_PLATFORM_STOP_STATE_H_
#define BRELLNX_PLATFORM_STOP_STATE_H_

#include <atomic>

#include "common/stops.h"

namespace brellnx {

// The state of one run's stops, which both platforms' handlers keep: what came, and whether
// the run has handled it and shown the break. A signal handler or a console's control thread
// calls arrive() and phase() while the platform holds the other stops back (a signal mask, a
// lock), so that each call sees the state whole. Lock-free atomics only, so that it is safe in
// a signal handler.
class StopState {
 public:
  // Records `stop` and returns what the stop rule says it does in the phase it arrived in.
  StopAction arrive(Stop stop);

  StopPhase phase() const;

  // The first stop, or Stop::kNone: what the run's checks see.
  Stop first() const { return load(first_); }

  // Whether any stop has come, as one relaxed load: the run asks this first, so that a check
  // costs nothing while no stop is pending.
  bool anyArrived() const { return arrived_.load(std::memory_order_relaxed) != 0; }

  // A stop that came since the run last handled one, or Stop::kNone. A call that may wait
  // gives up for it before it starts, so that a loop of reads that never waits still stops.
  Stop unhandled() const;

  // The stop that a call gives up for once a signal interrupted it or it failed, or
  // Stop::kNone: any stop until the break is acknowledged, and after that only a later one.
  Stop interrupting() const;

  // The run handles the stops that came so far (it throws StopRequested for one), so the
  // escape is off for them.
  void markHandled();

  // The run has shown the break and may wait for a key: from here on only a later stop ends
  // that wait. A terminate or hang-up that came with the break, before this, stays pending: it
  // ends the wait at once.
  void acknowledge();

  // The stop the process ends by: a terminate or hang-up outranks a break whenever it came,
  // so that a supervisor's stop is never lost behind an operator's.
  Stop strongest() const;

 private:
  static Stop load(const std::atomic<int>& value) { return static_cast<Stop>(value.load()); }

  std::atomic<int> first_{static_cast<int>(Stop::kNone)};
  std::atomic<int> firstOther_{static_cast<int>(Stop::kNone)};  // first terminate or hang-up
  std::atomic<int> arrived_{0};
  std::atomic<int> handled_{0};       // stops the run has handled
  std::atomic<int> acknowledged_{0};  // stops that came before the break was acknowledged
  std::atomic<bool> breakShown_{false};
  static_assert(std::atomic<int>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STOP_STATE_H_
