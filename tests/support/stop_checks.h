#ifndef BRELLNX_TESTS_SUPPORT_STOP_CHECKS_H_
#define BRELLNX_TESTS_SUPPORT_STOP_CHECKS_H_

#include <cstddef>
#include <vector>

#include "common/stops.h"

namespace brellnx {

class NoStop : public StopCheck {
 public:
  Stop requested(Checkpoint) override { return Stop::kNone; }
};

// Records every check, and asks for `stop` from the given check on (counting from 1).
class StopAt : public StopCheck {
 public:
  explicit StopAt(std::size_t check = 0, Stop stop = Stop::kBreak) : check_(check), stop_(stop) {}
  std::vector<Checkpoint> seen;
  int acknowledged = 0;

  Stop requested(Checkpoint where) override {
    seen.push_back(where);
    return check_ != 0 && seen.size() >= check_ ? stop_ : Stop::kNone;
  }
  void acknowledge() override { ++acknowledged; }

 private:
  std::size_t check_;
  Stop stop_;
};

}  // namespace brellnx

#endif  // BRELLNX_TESTS_SUPPORT_STOP_CHECKS_H_
