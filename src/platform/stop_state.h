#ifndef BRELLNX_PLATFORM_STOP_STATE_H_
#define BRELLNX_PLATFORM_STOP_STATE_H_

#include <atomic>

#include "common/stops.h"

namespace brellnx {

// The state of one run's stops: what was asked, whether the run has acted on it and shown it,
// and how many came. A signal handler or a console's control thread calls arrive() and
// phase(); the platform holds the stops back meanwhile (a handler's mask, a lock), so that
// each call sees the state whole. Lock-free atomics only: it allocates nothing and is safe in a
// signal handler.
class StopState {
 public:
  // Records `stop` and returns what it does, by the phase it arrived in.
  StopAction arrive(Stop stop);

  StopPhase phase() const;

  // The first stop, or Stop::kNone: what the run's checks see.
  Stop first() const { return load(first_); }

  // Whether any stop has come, as one relaxed load: the run's checks ask it first, so that a
  // check costs nothing while no stop is pending.
  bool anyArrived() const { return arrived_.load(std::memory_order_relaxed) != 0; }

  // The stop that the run's call must give up for before it starts, or Stop::kNone: one that
  // the run has not yet acted on.
  Stop unseen() const;
  // The stop that a call which waited and was interrupted gives up for, or Stop::kNone: any
  // stop until the break is acknowledged, and after that one that came since.
  Stop unacknowledged() const;

  // The run acts on the stops that came so far (it throws StopRequested for one): the escape
  // is off for them.
  void take();

  // The run has shown the break and may wait for a key: from here on only a later stop ends
  // that wait. A terminate or hang-up that came with the break, before this, stays pending: it
  // ends the wait at once.
  void acknowledge();

  // The stop the process ends by: a terminate or hang-up outranks a break, whenever it came,
  // so that a supervisor's stop is never lost behind an operator's.
  Stop endsBy() const;

 private:
  static Stop load(const std::atomic<int>& value) { return static_cast<Stop>(value.load()); }

  std::atomic<int> first_{static_cast<int>(Stop::kNone)};
  std::atomic<int> firstOther_{static_cast<int>(Stop::kNone)};  // first terminate or hang-up
  std::atomic<int> arrived_{0};
  std::atomic<int> taken_{0};         // stops the run has acted on
  std::atomic<int> acknowledged_{0};  // stops that came before the break was acknowledged
  std::atomic<bool> shown_{false};    // the break is acknowledged
  static_assert(std::atomic<int>::is_always_lock_free);
  static_assert(std::atomic<bool>::is_always_lock_free);
};

}  // namespace brellnx

#endif  // BRELLNX_PLATFORM_STOP_STATE_H_
