#ifndef BRELLNX_COMMON_BREAK_CHECK_H_
#define BRELLNX_COMMON_BREAK_CHECK_H_

namespace brellnx {

// The places where the run looks for a keyboard break.
enum class Checkpoint { kBetweenStages, kBeforeRead, kBeforeLine };

// Thrown at a check once the operator has asked for a break. It is not a RunError: the error
// trap takes no part in a break, and unwinding closes whatever file is still open.
struct BreakRequested {};

// Tells whether the operator has asked the run to stop. Abstract so that a test can ask for a
// break at a chosen check.
class BreakCheck {
 public:
  virtual ~BreakCheck() = default;
  virtual bool requested(Checkpoint where) = 0;

  // Throws BreakRequested when a break has been asked for.
  void check(Checkpoint where) {
    if (requested(where)) throw BreakRequested{};
  }
};

}  // namespace brellnx

#endif  // BRELLNX_COMMON_BREAK_CHECK_H_
