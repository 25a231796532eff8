#ifndef BRELLNX_RUN_FIX_H_
#define BRELLNX_RUN_FIX_H_

#include <functional>
#include <string_view>

#include "common/stops.h"
#include "platform/current_directory.h"
#include "platform/file_system.h"
#include "run/run.h"

namespace brellnx {

// What `brellnx --fix` works with, handed in so that tests can replace any of it. The caller
// holds the board directory's lock, as for a run, so that no run reads while it mends.
struct FixServices {
  FileSystem& files;
  CurrentDirectory& directory;
  StopCheck& stops;
  // Takes each line of the report, one per file, ending in a line feed (standard output).
  std::function<void(std::string_view line)> report;
  std::function<void(std::string_view line)> reportFailure;
  std::function<void(std::string_view line)> reportWarning;
};

// Mends brellnx.cfg and then brellnx.dat in the current directory (input/mend.h): a name that
// an editor gave is taken back, a file with something to mend is written beside the original
// under a fixed temporary name, flushed, and put in its place in one step, the original kept
// as its .bak; a file with nothing to mend is not written, and its .bak is left alone. A
// symbolic link is followed, and its target mended beside it. A file with other names (hard
// links) or a read-only one is refused, and so is one that changed while it was mended. Then
// the check runs on the files as they now are (checkOnce, showing nothing): the warnings that
// remain, and its failure line where a failure remains. kComplete when both files now pass
// the check; kFailed otherwise; kStopped for a stop, which leaves each file as it was or
// fully mended.
RunOutcome fixOnce(FixServices& services);

}  // namespace brellnx

#endif  // BRELLNX_RUN_FIX_H_
