#ifndef BRELLNX_SCREENS_SCREENS_H_
#define BRELLNX_SCREENS_SCREENS_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_state.h"
#include "common/stops.h"
#include "platform/file_system.h"

namespace brellnx {

// The two bulletin screens: MONO, plain text, and ANSI, coloured with escape sequences.
enum class ScreenKind { kMono, kAnsi };

// The lines of each bulletin screen, without their line ends. Only line 1 varies in length
// (with the board's name): the MONO screen is always 1,098 bytes plus that length once
// written, the ANSI screen 1,566.
std::vector<std::string> monoScreenLines(const RunConfig& config, const ScoreBoard& board);
std::vector<std::string> ansiScreenLines(const RunConfig& config, const ScoreBoard& board);

// Waits for this run's turn at a screen's file just opened (OutputFile::tryLockForWriting),
// `name` ("the MONO screen") and `path` naming it in what the wait says; throws what ends the
// run. The lock goes with the file's close, so one screen's lock is held at a time.
using ScreenTurn =
    std::function<void(OutputFile& opened, std::string_view name, const std::string& path)>;

// Write the screen to its configured path, creating or replacing the file, and look for a
// break before each line. The file is closed however this ends. Once the file is open, and
// before anything is cut, `turn` (where given) waits for this run's turn at it. A path that
// opens one of the inputs read (state.inputs) fails before anything is cut: "the MONO screen
// 'x' is the score file brellnx.dat". writeMonoScreen returns which file the screen went to,
// as its open handle told it (OutputFile::identity).
FileIdentity writeMonoScreen(const RunState& state, FileSystem& files, StopCheck& stops,
                             const ScreenTurn& turn = {});
void writeAnsiScreen(const RunState& state, FileSystem& files, StopCheck& stops,
                     const ScreenTurn& turn = {});

// Takes the steps that writeMonoScreen (writeAnsiScreen) takes to open its file, in a way that
// changes nothing, and throws the RunError that it would throw there, a screen that is one of
// the inputs read included. Returns a note of what only the run can find (see
// FileSystem::checkWritable), or "".
std::string checkMonoScreenPath(const RunState& state, FileSystem& files);
std::string checkAnsiScreenPath(const RunState& state, FileSystem& files);

// Notes a warning when both screen paths name one file, which then holds only the ANSI
// screen, so that callers of the plain screen get escape codes. Once the MONO screen is
// written, the file it went to (writeMonoScreen's answer) stands for its path.
void noteSharedScreenFile(RunState& state, FileSystem& files);
void noteSharedScreenFile(RunState& state, FileSystem& files, const FileIdentity& monoWritten);

}  // namespace brellnx

#endif  // BRELLNX_SCREENS_SCREENS_H_
