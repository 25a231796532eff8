#include "support/tmux_pane.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/program.h"
#include "support/target.h"

namespace brellnx::test {
namespace {

// Runs a shell command and returns what it printed.
std::string output(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot run " + command);
  std::string text;
  char chunk[4096];
  while (const size_t n = fread(chunk, 1, sizeof chunk, pipe)) text.append(chunk, n);
  pclose(pipe);
  return text;
}

void applySgr(const std::string& parameters, Cell& pen) {
  std::vector<int> values;
  std::istringstream in(parameters);
  for (std::string value; std::getline(in, value, ';');) {
    values.push_back(value.empty() ? 0 : std::stoi(value));
  }
  if (values.empty()) values.push_back(0);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) pen = Cell{};
    if (v == 1) pen.bold = true;
    if (v == 22) pen.bold = false;
    if ((v >= 30 && v <= 37) || (v >= 90 && v <= 97)) pen.fg = v;
    if (v == 39) pen.fg = -1;
    if ((v >= 40 && v <= 47) || (v >= 100 && v <= 107)) pen.bg = v;
    if (v == 49) pen.bg = -1;
    if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = 1000 + values[i + 2];
      i += 2;
    }
  }
}

// Reads capture-pane -e output: text with SGR sequences, attributes carried across lines.
std::vector<std::vector<Cell>> parseCapture(const std::string& captured) {
  std::vector<std::vector<Cell>> rows(1);
  Cell pen;
  for (std::size_t i = 0; i < captured.size();) {
    const unsigned char c = captured[i];
    if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      const std::size_t end = captured.find_first_of("ABCDEFGHJKSTfmhl", i + 2);
      if (captured[end] == 'm') applySgr(captured.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else {
      const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      Cell cell = pen;
      cell.glyph = captured.substr(i, length);
      rows.back().push_back(cell);
      i += length;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace

std::string Screenshot::text(int row, int column) const {
  std::string line;
  const auto& cells = rows.at(row - 1);
  for (std::size_t i = column - 1; i < cells.size(); ++i) line += cells[i].glyph;
  return line.substr(0, line.find_last_not_of(' ') + 1);
}

bool TmuxPane::available() { return system("tmux -V >/dev/null 2>&1") == 0; }

TmuxPane::TmuxPane(int columns, int rows, const std::filesystem::path& dir,
                   const std::string& command) {
  // A server of its own for each pane: the last pane's server, which kill-server only asks to
  // end, may still be ending, and would take the new session down with it.
  static int panes = 0;
  socket_ = (dir / ("tmux-" + std::to_string(++panes) + ".socket")).string();
  // The server, and so the pane, starts with every signal at its default: a shell that runs
  // these tests in the background has SIGINT and SIGQUIT ignored, which an older tmux passes
  // on to the pane, and a shell cannot set back what it found ignored.
  tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
           shellQuote(dir.string()) + " " + shellQuote(command),
       "env --default-signal ");
  session_ = std::atol(tmux("display-message -p -t 0 '#{pane_pid}'").c_str());
}

// What the pane's shell ran goes with it, whether or not the closed terminal ended it: a
// Windows program that waits on Wine's console outlives the terminal's hang-up. Only the
// shell's own process group: what Wine starts for the whole prefix (its desktop) may have
// been started from this pane and serve every other test.
TmuxPane::~TmuxPane() {
  tmux("kill-server");
  if (session_ <= 1) return;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) continue;
    // After the name: the state, the parent, the group and the session.
    std::istringstream fields(line.substr(end + 1));
    char state;
    long parent, group, session = 0;
    fields >> state >> parent >> group >> session;
    if (group == session_ && session == session_) {
      kill(static_cast<pid_t>(std::stol(name)), SIGKILL);
    }
  }
}

std::string TmuxPane::tmux(const std::string& arguments, const std::string& launcher) {
  return output("LC_ALL=C.UTF-8 " + launcher + "tmux -u -S " + shellQuote(socket_) +
                " -f /dev/null " + arguments + " 2>&1");
}

void TmuxPane::sendKeys(const std::string& keys) { tmux("send-keys -t 0 " + keys); }

void TmuxPane::close() { tmux("kill-server"); }

std::string TmuxPane::title() {
  std::string title = tmux("display-message -p -t 0 '#{pane_title}'");
  if (title.ends_with('\n')) title.pop_back();
  return title;
}

Screenshot TmuxPane::capture() {
  Screenshot shot;
  shot.rows = parseCapture(tmux("capture-pane -p -e -N -t 0"));
  std::istringstream cursor(
      tmux("display-message -p -t 0 '#{cursor_x} #{cursor_y} #{cursor_flag}'"));
  cursor >> shot.cursorColumn >> shot.cursorRow >> shot.cursorVisible;
  ++shot.cursorColumn;
  ++shot.cursorRow;
  return shot;
}

std::string brellnxInAPane(const PaneRun& run) {
  // The shell's own messages (a child ended by a signal) are thrown away; brellnx's go to the
  // terminal. A Ctrl-C typed into the pane, or the pane's closing, reaches the shell too,
  // which goes on; brellnx starts with both at their defaults. What the run left in the
  // terminal's input is read without waiting, once the settings are compared.
  const std::string program = target().paneCommand(run.arguments) + " 2>&3" + run.redirect;
  // Up to two stops, each brought back with fg once "go" comes: nested, since bash leaves a
  // loop whose job stops.
  const std::string onStop =
      "if [ $s -eq 148 ]; then stty -g > stopped-tty; touch stopped; "
      "while [ ! -e go ]; do sleep 0.02; done; rm -f stopped go; fg >/dev/null; s=$?; ";
  const std::string started =
      run.background
          ? program + " & wait $!; s=$?"
          : program + "; s=$?" + (run.jobControl ? "; " + onStop + onStop + "fi; fi" : "");
  const std::string script =
      "echo earlier text; exec 3>&2 2>/dev/null; trap : INT HUP; " + run.setup +
      (run.setup.empty() ? "" : "; ") + "before=$(stty -g); echo \"$before\" > before-tty; " +
      started + "; printf " + shellQuote(run.afterwards) +
      "; [ \"$(stty -g)\" = \"$before\" ] && touch same-tty; stty -icanon min 0 time 0; "
      "dd bs=64 count=1 of=left 2>/dev/null; echo $s > status; printf '\\033]2;%s\\007' " +
      shellQuote(kRunEndedTitle) + "; sleep 60";
  // Only an interactive shell's fg gives a stopped job the terminal back.
  return run.jobControl || run.background ? "bash --norc -i -c " + shellQuote(script) : script;
}

namespace {

// Looks until `done` holds, for at most `seconds`; false when it never did.
bool waitUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // between looks
  }
  return true;
}

}  // namespace

bool waitForFile(const std::filesystem::path& path, double seconds) {
  return waitUntil([&] { return std::filesystem::exists(path); }, seconds);
}

bool waitForLine(const std::filesystem::path& path, double seconds) {
  return waitUntil([&] { return std::filesystem::exists(path) && readFile(path).ends_with('\n'); },
                   seconds);
}

bool waitUntilTheRunHasEnded(TmuxPane& pane, double seconds) {
  return waitUntil([&] { return pane.title() == kRunEndedTitle; }, seconds);
}

}  // namespace brellnx::test
