#ifndef BRELLNX_COMMON_STOP_CHECK_H_
#define BRELLNX_COMMON_STOP_CHECK_H_

#include "common/stop.h"

namespace brellnx {

// The places where the run looks for a stop, besides every block read or written.
enum class Checkpoint { kBetweenStages, kBeforeRead, kBeforeLine };

// Thrown at a check once a stop has been asked for, and by a call that was waiting when one
// came, or was about to start after one came (opening, reading or writing a file or the
// terminal). It is not a RunError: the error
// trap takes no part in a stop, and unwinding closes whatever file is still open.
struct StopRequested {
  Stop stop = Stop::kBreak;
};

// Tells whether the run has been asked to stop. Abstract so that a test can ask for a stop at
// a chosen check.
class StopCheck {
 public:
  virtual ~StopCheck() = default;

  // The stop asked for by now, or Stop::kNone. The run acts on one it gets (it throws
  // StopRequested and unwinds), so that it is no longer stuck (common/stops.h).
  virtual Stop requested(Checkpoint where) = 0;

  // Called once the run has caught a break and shows it: from here on, what the ending waits
  // for (the terminal, the key) gives up only for a stop that comes later.
  virtual void acknowledge() {}

  // Throws StopRequested when a stop has been asked for.
  void check(Checkpoint where) {
    if (const Stop stop = requested(where); stop != Stop::kNone) throw StopRequested{stop};
  }
};

}  // namespace brellnx

#endif  // BRELLNX_COMMON_STOP_CHECK_H_
