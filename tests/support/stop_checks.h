#ifndef BRELLNX_TESTS_SUPPORT_STOP_CHECKS_H_
#define BRELLNX_TESTS_SUPPORT_STOP_CHECKS_H_

#include <cstddef>
#include <vector>

#include "common/stops.h"

namespace brellnx {

class NoStop : public StopCheck {
 public:
  Stop pending() const override { return Stop::kNone; }
  Stop take(Checkpoint) override { return Stop::kNone; }
  void acknowledge() override {}
};

// Records every check, and asks for `stop` from the given check on (counting from 1). A look
// between two checks sees the stop that the next check would take, and records nothing.
class StopAt : public StopCheck {
 public:
  explicit StopAt(std::size_t check = 0, Stop stop = Stop::kBreak) : check_(check), stop_(stop) {}
  std::vector<Checkpoint> seen;
  int acknowledged = 0;

  Stop pending() const override {
    return check_ != 0 && seen.size() + 1 >= check_ ? stop_ : Stop::kNone;
  }
  Stop take(Checkpoint where) override {
    const Stop stop = pending();
    seen.push_back(where);
    return stop;
  }
  void acknowledge() override { ++acknowledged; }
  // A stop that arrives now, as a signal during a call: the next check takes it.
  void arrive(Stop stop) {
    check_ = seen.size() + 1;
    stop_ = stop;
  }

 private:
  std::size_t check_;
  Stop stop_;
};

}  // namespace brellnx

#endif  // BRELLNX_TESTS_SUPPORT_STOP_CHECKS_H_
