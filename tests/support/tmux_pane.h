#ifndef BRELLNX_TESTS_SUPPORT_TMUX_PANE_H_
#define BRELLNX_TESTS_SUPPORT_TMUX_PANE_H_

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace brellnx::test {

// One character cell as a terminal shows it. Colours are the SGR codes that set them: 30 to 37
// and 90 to 97 for the foreground, 40 to 47 and 100 to 107 for the background, 1000 + n for
// palette colour n, -1 for the terminal's default.
struct Cell {
  std::string glyph = " ";  // UTF-8
  int fg = -1;
  int bg = -1;
  bool bold = false;
};

struct Screenshot {
  std::vector<std::vector<Cell>> rows;  // rows[0] is row 1
  int cursorRow = 0;                    // from 1
  int cursorColumn = 0;                 // from 1
  bool cursorVisible = false;

  // The glyphs of a row from `column` (from 1) on, trailing spaces removed.
  std::string text(int row, int column = 1) const;
  const Cell& at(int row, int column) const { return rows.at(row - 1).at(column - 1); }
};

// Waits until `path` exists, for at most `seconds`; false when it never came.
bool waitForFile(const std::filesystem::path& path, double seconds = 10);

// Waits until the file at `path` holds a whole line, ending in a line feed, for at most
// `seconds`; false when it never did. A shell's `echo 0 > status` makes the file a moment
// before it writes the line.
bool waitForLine(const std::filesystem::path& path, double seconds = 10);

// A command running in a detached tmux pane of a given size, on a server of its own.
class TmuxPane {
 public:
  static bool available();

  TmuxPane(int columns, int rows, const std::filesystem::path& dir, const std::string& command);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Types keys into the pane, in tmux's send-keys names ("C-c", "x").
  void sendKeys(const std::string& keys);
  // Closes the pane's terminal, as closing its window does.
  void close();
  Screenshot capture();
  // The title that the pane's terminal was last given (OSC 2), or tmux's own.
  std::string title();

 private:
  // Runs tmux with `arguments`, after `launcher` (words that start it, ending in a space).
  std::string tmux(const std::string& arguments, const std::string& launcher = "");
  std::string socket_;
  long session_ = 0;  // the process id of the pane's shell, whose session its processes are in
};

// Captures until `done` holds for the screenshot, for at most five seconds.
template <typename Done>
Screenshot captureWhen(TmuxPane& pane, Done done) {
  Screenshot shot = pane.capture();
  for (int tries = 0; tries < 250 && !done(shot); ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
    shot = pane.capture();
  }
  return shot;
}

// How a pane runs brellnx: with `arguments` (quoted for a shell, each after a space), standard
// output redirected by `redirect`, after the shell command `setup`, and, with `jobControl`, as
// a job of an interactive shell that waits for a file "go" after each of up to two stops and
// then brings it back with fg; with `background`, as a job that an interactive shell starts in
// the background (`&`) and waits for, so that it is not in the terminal's foreground group.
struct PaneRun {
  std::string arguments = {};
  std::string redirect = {};
  std::string afterwards = {};  // printed once brellnx has ended, in the colours it left
  std::string setup = {};
  bool jobControl = false;
  bool background = false;
};

// The command for a pane that prints "earlier text", then runs brellnx on the pane's terminal
// as `run` says. It leaves in the pane's directory "pid", the process id of what it started;
// "status", the run's ending as target().paneStatus() gives it; and, where the shell gets the
// terminal back (Feature::kShellAfterTheRun): "same-tty" when the terminal's settings came back
// as they were before brellnx; "left", what brellnx left unread in the terminal's input; and
// "before-tty", its settings before brellnx; for a job stopped by SIGTSTP, "stopped" and
// "stopped-tty", the settings while it was stopped, until "go" brings it back.
// Once "status" is written, the terminal's title becomes kRunEndedTitle: the terminal draws
// in order, so by then the pane shows all that the run drew. Then it waits quietly, so that the
// screen stays as brellnx left it.
std::string brellnxInAPane(const PaneRun& run = {});

// The title of a pane of brellnxInAPane once its run has ended; the title changes nothing that
// the pane shows.
inline constexpr char kRunEndedTitle[] = "brellnx-test: the run has ended";

// Waits until the run in `pane` (brellnxInAPane) has ended, its status is written and the pane
// shows all that it drew, for at most `seconds`; false when it did not end.
bool waitUntilTheRunHasEnded(TmuxPane& pane, double seconds = 20);

}  // namespace brellnx::test

#endif  // BRELLNX_TESTS_SUPPORT_TMUX_PANE_H_
