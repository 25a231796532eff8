#ifndef BRELLNX_RUN_CHECK_H_
#define BRELLNX_RUN_CHECK_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/stops.h"
#include "platform/file_system.h"
#include "platform/terminal.h"
#include "run/run.h"

namespace brellnx {

// What a check works with, handed in so that tests can replace any of it. It does not clear
// or draw on the terminal: only its size is asked, as a run's banner would ask it.
struct CheckServices {
  FileSystem& files;
  CurrentDirectory& directory;
  StopCheck& stops;
  // Takes what the check shows: the MONO screen and the files a run would write. Throws
  // RunError where standard output cannot take it, as a run's console output does.
  std::function<void(std::string_view text)> show;
  std::function<void(std::string_view line)> reportFailure;
  // Takes each warning, and then each note, as one line that ends in a line feed.
  std::function<void(std::string_view line)> reportWarning;
  // Whether what the check shows goes to a terminal that shows colours, so that the preview
  // can be the ANSI screen as a caller's terminal draws it; otherwise it is the MONO screen.
  bool showsColours;
  // The size of the terminal that a run here would draw its banner on.
  ScreenSize terminalSize;
};

// The configuration test: walks the run's own stages (walkStages) and changes nothing. It
// asks whether the banner fits the terminal, reads both inputs as a run does, reports every
// warning and then every note (the texts that the screens cut), shows the screen that callers
// see (see `showsColours`) with its data made safe for the terminal, opens each screen's path
// as a run would but cuts and creates nothing, and names the two files a run would write.
// kComplete when a run would succeed; kFailed, with the run's failure line, when it would not.
// What no check can know in advance (a FIFO whose reader may come later) is noted, and passes.
RunOutcome checkOnce(CheckServices& services);

}  // namespace brellnx

#endif  // BRELLNX_RUN_CHECK_H_
