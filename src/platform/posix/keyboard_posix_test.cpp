#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iostream>
#include <thread>

#include "common/stops.h"
#include "platform/keyboard.h"
#include "platform/stops.h"

namespace brellnx::test {
namespace {

// What a wait's child process ends with, short of a signal.
enum Outcome : int {
  kKeyTaken = 0,          // the wait ended and standard input has its own modes back
  kModesLeftRaw = 3,      // the wait ended with standard input still raw
  kNoPseudoTerminal = 4,  // nothing to test with here
  kOtherStop = 5,         // the wait gave up for a stop other than the one the row sends
  kNeverEnded = 6,        // still waiting after 5 s
  kNoWait = 7,            // the wait read what was not a terminal's
};

// Standard input is a fresh pseudo-terminal, in its own line mode with echo, and the
// controlling terminal of this process, which leads a session of its own, in the terminal's
// foreground: as a run started from a shell has it. What the other side does comes from
// `master`. For a child process only.
class PseudoTerminalInput {
 public:
  PseudoTerminalInput() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) _exit(kNoPseudoTerminal);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave_ < 0 || dup2(slave_, STDIN_FILENO) < 0) _exit(kNoPseudoTerminal);
    if (setsid() < 0 || ioctl(slave_, TIOCSCTTY, 0) != 0) _exit(kNoPseudoTerminal);
  }

  int master() const { return master_; }
  int slave() const { return slave_; }

  // Calls `act` from another thread once the wait has standard input raw, or at once where
  // the modes are locked; the thread ends with the process. It takes no signal, so that one
  // sent to the process interrupts the wait.
  void whenTheWaitBegins(const std::function<void()>& act, bool locked = false) {
    std::thread([this, act, locked] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      for (;;) {
        termios modes;
        if (locked || (tcgetattr(slave_, &modes) == 0 && !(modes.c_lflag & ICANON))) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      if (locked) std::this_thread::sleep_for(std::chrono::milliseconds(200));
      act();
    }).detach();
  }

  // Ends the process: kKeyTaken when standard input has its line mode and echo back.
  [[noreturn]] void endWithTheModes() const {
    termios modes;
    const bool restored =
        tcgetattr(slave_, &modes) == 0 && (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO);
    _exit(restored ? kKeyTaken : kModesLeftRaw);
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

// A wait that never ends ends the child, so that the row fails instead of hanging.
void watchdog() {
  std::thread([] {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    _exit(kNeverEnded);
  }).detach();
}

// Waits for a key; a stop it gives up for ends the process by that stop's signal, as the run
// ends by it.
void waitForKeyOrEndByTheStop() {
  try {
    openKeyboard()->waitForKey();
  } catch (const StopRequested& requested) {
    endByStop(requested.stop);
  }
}

// Whether this process may lock a terminal's modes (TIOCSLCKTRMIOS, root's alone).
bool canLockModes() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios lock{};
  const bool locked = slave >= 0 && ioctl(slave, TIOCSLCKTRMIOS, &lock) == 0;
  if (slave >= 0) close(slave);
  close(master);
  return locked;
}

// Each row runs in a child forked from a process of its own (CTest starts one for each test),
// with nothing run before it: "fast" death tests, which do not exec the test binary again, as
// an emulator running it (qemu-user) cannot.
class KeyWait : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// A key typed on the terminal ends the wait, and the terminal has its modes back.
TEST_F(KeyWait, AKeyEndsItWithTheTerminalsModesBack) {
  EXPECT_EXIT(
      {
        watchdog();
        PseudoTerminalInput input;
        input.whenTheWaitBegins([&] { (void)!write(input.master(), "x", 1); });
        waitForKeyOrEndByTheStop();
        input.endWithTheModes();
      },
      testing::ExitedWithCode(kKeyTaken), "");
}

// A Ctrl-Z once the wait is over gives the terminal back and sets it up again as the run has
// it: standard input keeps the modes that the shell had, never the wait's raw ones. (The child
// leads an orphaned process group, so the Ctrl-Z is handled and stops nothing.)
TEST_F(KeyWait, ACtrlZAfterItLeavesTheModesAsTheShellHadThem) {
  EXPECT_EXIT(
      {
        watchdog();
        PseudoTerminalInput input;
        installStopHandlers();
        input.whenTheWaitBegins([&] { (void)!write(input.master(), "x", 1); });
        waitForKeyOrEndByTheStop();
        raise(SIGTSTP);
        input.endWithTheModes();
      },
      testing::ExitedWithCode(kKeyTaken), "");
}

// Ctrl-D, the terminal's end of input, is a key like any other in raw mode; where raw mode
// cannot be set (the line mode locked on), Ctrl-D on the empty line, whose read gives nothing,
// is the key too, never a hang-up.
TEST_F(KeyWait, TheEndOfInputIsTheKey) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "line mode locked" : "raw");
    if (locked && !canLockModes()) {
      std::cout << "a terminal's modes cannot be locked here (root only): no locked row\n";
      continue;
    }
    EXPECT_EXIT(
        {
          watchdog();
          PseudoTerminalInput input;
          if (locked) {
            termios lock{};
            lock.c_lflag = ECHO | ICANON;
            if (ioctl(input.slave(), TIOCSLCKTRMIOS, &lock) != 0) _exit(kNoPseudoTerminal);
          }
          input.whenTheWaitBegins([&] { (void)!write(input.master(), "\x04", 1); }, locked);
          waitForKeyOrEndByTheStop();
          input.endWithTheModes();
        },
        testing::ExitedWithCode(kKeyTaken), "");
  }
}

// A stop during the wait ends it by that stop, with the terminal's modes given back first: a
// terminate or a hang-up, and a break that comes after the run has shown an earlier one.
// Another signal that interrupts the read lets the wait go on for the key.
TEST_F(KeyWait, AStopDuringItEndsItByThatStop) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    EXPECT_EXIT(
        {
          watchdog();
          installStopHandlers();
          if (signal == SIGINT) {
            raise(SIGINT);
            takeStop();
            acknowledgeStop();
          }
          PseudoTerminalInput input;
          input.whenTheWaitBegins([&] { kill(getpid(), signal); });
          try {
            openKeyboard()->waitForKey();
          } catch (const StopRequested& requested) {
            termios modes;
            if (tcgetattr(input.slave(), &modes) != 0 || !(modes.c_lflag & ICANON)) {
              _exit(kModesLeftRaw);
            }
            endByStop(requested.stop);
          }
          _exit(kKeyTaken);
        },
        testing::KilledBySignal(signal), "");
  }
}

extern "C" void ignoreIt(int) {}

TEST_F(KeyWait, AnotherSignalDuringItLetsItGoOnWaitingForTheKey) {
  EXPECT_EXIT(
      {
        watchdog();
        installStopHandlers();
        struct sigaction other {};
        other.sa_handler = ignoreIt;  // without SA_RESTART: the read is interrupted
        sigaction(SIGUSR1, &other, nullptr);
        PseudoTerminalInput input;
        input.whenTheWaitBegins([&] {
          kill(getpid(), SIGUSR1);
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
          (void)!write(input.master(), "x", 1);
        });
        waitForKeyOrEndByTheStop();
        input.endWithTheModes();
      },
      testing::ExitedWithCode(kKeyTaken), "");
}

// The terminal that closeTheTerminal hangs up.
volatile sig_atomic_t terminalToClose = -1;
extern "C" void closeTheTerminal(int) { close(terminalToClose); }

// How a row hangs the terminal up during the wait.
enum class HangUp {
  kWhileTheReadWaits,  // its read fails with EIO
  kInAnInterruption,   // a signal interrupts the read (EINTR) and the next read gives nothing
  kInARestartedRead,   // the read, restarted after a signal, gives nothing
};

// A terminal hung up during the wait ends it by SIGHUP, which the wait finds itself (here
// SIGHUP never comes, as under nohup): its read fails, or, in raw mode, gives nothing. So it
// does after a break that the run showed, whose tick left an interrupted call's EINTR behind
// in errno, where a read that gives nothing is no interruption.
TEST_F(KeyWait, AHungUpTerminalEndsItBySighup) {
  const struct {
    const char* label;
    HangUp hangUp;
    bool afterABreak;
  } cases[] = {
      {"while the read waits", HangUp::kWhileTheReadWaits, false},
      {"in an interruption", HangUp::kInAnInterruption, false},
      {"in a restarted read", HangUp::kInARestartedRead, false},
      {"after a break, while the read waits", HangUp::kWhileTheReadWaits, true},
      {"after a break, in a restarted read", HangUp::kInARestartedRead, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EXIT(
        {
          watchdog();
          installStopHandlers();
          signal(SIGHUP, SIG_IGN);
          if (c.afterABreak) {
            raise(SIGINT);
            takeStop();
            pause();  // until the stop's tick interrupts it
            acknowledgeStop();
            if (errno != EINTR) _exit(kOtherStop);
          }
          PseudoTerminalInput input;
          terminalToClose = input.master();
          struct sigaction closing {};
          closing.sa_handler = closeTheTerminal;
          closing.sa_flags = c.hangUp == HangUp::kInARestartedRead ? SA_RESTART : 0;
          sigaction(SIGUSR1, &closing, nullptr);
          input.whenTheWaitBegins([&] {
            if (c.hangUp == HangUp::kWhileTheReadWaits) {
              std::this_thread::sleep_for(std::chrono::milliseconds(50));
              close(input.master());
            } else {
              kill(getpid(), SIGUSR1);
            }
          });
          waitForKeyOrEndByTheStop();
          _exit(kKeyTaken);
        },
        testing::KilledBySignal(SIGHUP), "");
  }
}

// Standard input that is no terminal (a pipe, a file): there is no key to wait for, and
// nothing is read from it.
TEST_F(KeyWait, WithoutATerminalThereIsNoWaitAndNothingIsRead) {
  EXPECT_EXIT(
      {
        watchdog();
        int ends[2];
        if (pipe(ends) != 0 || write(ends[1], "x", 1) != 1) _exit(kNoPseudoTerminal);
        dup2(ends[0], STDIN_FILENO);
        waitForKeyOrEndByTheStop();
        char left = 0;
        _exit(read(ends[0], &left, 1) == 1 && left == 'x' ? kKeyTaken : kNoWait);
      },
      testing::ExitedWithCode(kKeyTaken), "");
}

}  // namespace
}  // namespace brellnx::test
