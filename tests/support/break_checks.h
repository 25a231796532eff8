#ifndef BRELLNX_TESTS_SUPPORT_BREAK_CHECKS_H_
#define BRELLNX_TESTS_SUPPORT_BREAK_CHECKS_H_

#include <cstddef>
#include <vector>

#include "common/break_check.h"

namespace brellnx {

class NoBreak : public BreakCheck {
 public:
  bool requested(Checkpoint) override { return false; }
};

// Records every check, and asks for a break from the given check on (counting from 1).
class BreakAt : public BreakCheck {
 public:
  explicit BreakAt(std::size_t check = 0) : check_(check) {}
  std::vector<Checkpoint> seen;

  bool requested(Checkpoint where) override {
    seen.push_back(where);
    return check_ != 0 && seen.size() >= check_;
  }

 private:
  std::size_t check_;
};

}  // namespace brellnx

#endif  // BRELLNX_TESTS_SUPPORT_BREAK_CHECKS_H_
