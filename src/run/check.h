#ifndef BRELLNX_RUN_CHECK_H_
#define BRELLNX_RUN_CHECK_H_

#include <functional>
#include <string>
#include <string_view>

#include "common/stop_check.h"
#include "platform/file_system.h"
#include "run/run.h"

namespace brellnx {

// What a check works with, handed in so that tests can replace any of it. There is no
// terminal: a check does not clear or draw on it.
struct CheckServices {
  FileSystem& files;
  CurrentDirectory& directory;
  StopCheck& stops;
  // Takes what the check shows: the MONO screen and the files a run would write.
  std::function<void(std::string_view text)> show;
  std::function<void(std::string_view line)> reportFailure;
  // Takes each warning, and then each note, as one line that ends in a line feed.
  std::function<void(std::string_view line)> reportWarning;
  // Turns the screen's code page 437 into what the user's terminal shows.
  std::function<std::string(std::string_view text)> forTerminal;
};

// The configuration test: reads brellnx.cfg and brellnx.dat exactly as a run does, reports
// every warning and then every note (the texts that the screens cut), shows the MONO screen
// as a run would write it, and names the two files a run would write. It writes no file. kComplete
// when a run would succeed; kFailed, with the run's failure line, when it would not.
RunOutcome checkOnce(CheckServices& services);

}  // namespace brellnx

#endif  // BRELLNX_RUN_CHECK_H_
