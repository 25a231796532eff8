/* Times how long a stop takes to end a command: from the signal to the moment its parent has
 * reaped it. Each try starts the command as bench/child.h says, lets it run for 20 to 60 ms
 * (the delay varies so that the stop lands anywhere in a read or a wait), and sends SIGINT,
 * SIGTERM and SIGHUP in turn. The command must still be running when the stop is sent, and
 * must end by that signal (or exit with 128 plus its number); otherwise this ends with
 * status 2, since such a try measures nothing.
 *
 * Usage: bench_stop TRIES -- COMMAND...
 * Prints one line: stop MEDIAN_MS LONGEST_MS */
#include "child.h"

static const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

static void sleepFor(double seconds) {
  struct timespec delay = {.tv_sec = 0, .tv_nsec = (long)(seconds * 1e9)};
  while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {
  }
}

static double stopOnce(char **command, int stop, double delay) {
  long peakKb;
  int status;
  double start;
  pid_t pid = startCommand(command);

  sleepFor(delay);
  if (waitpid(pid, &status, WNOHANG) == pid) failCommand(command, status, "ended before a stop");
  start = now();
  kill(pid, stop);
  status = waitCommand(pid, &peakKb);
  if (!(WIFSIGNALED(status) && WTERMSIG(status) == stop) &&
      !(WIFEXITED(status) && WEXITSTATUS(status) == 128 + stop)) {
    char what[80];
    snprintf(what, sizeof what, "did not end by the stop it was sent (%s)", strsignal(stop));
    failCommand(command, status, what);
  }
  return now() - start;
}

int main(int argc, char **argv) {
  int tries;
  double *times;
  unsigned seed = 1;

  if (argc < 4 || strcmp(argv[2], "--") != 0 || (tries = atoi(argv[1])) < 1) {
    fprintf(stderr, "usage: bench_stop TRIES -- COMMAND...\n");
    return 2;
  }
  times = malloc((size_t)tries * sizeof *times);
  if (!times) return 2;
  for (int i = 0; i < tries; ++i) {
    seed = seed * 1103515245u + 12345u; /* the same delays in every run of the benchmark */
    times[i] = stopOnce(argv + 3, kSignals[i % 3], 0.020 + (seed >> 16) % 40001 / 1e6);
  }
  printf("stop %.1f %.1f\n", quantile(times, tries, 0.5) * 1e3, quantile(times, tries, 1) * 1e3);
  return 0;
}
