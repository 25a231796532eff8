/* Times two commands side by side: runs them in turn, pair after pair (A B, B A, A B, ...),
 * in the current directory, each started as bench/child.h says. Alternating keeps a drift in
 * a shared machine's speed from favouring one. Every run must succeed: a run that fails
 * measures nothing, so one that fails ends this with status 2.
 *
 * Usage: bench_alternate RUNS -- COMMAND A... -- COMMAND B...
 * Prints two lines of figures, each the median of A's runs, the median of B's runs, and the
 * median, 10th and 90th percentile of the pairs' ratios A/B:
 *   time A_US B_US RATIO P10 P90      (wall time from fork to the child's end)
 *   peak A_KB B_KB RATIO P10 P90      (the child's ru_maxrss, from wait4) */
#include "child.h"

struct Sample {
  double seconds;
  double peakKb;
};

static struct Sample runOnce(char **command) {
  struct Sample sample;
  long peakKb;
  double start = now();
  int status = waitCommand(startCommand(command), &peakKb);
  sample.seconds = now() - start;
  sample.peakKb = (double)peakKb;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failCommand(command, status, "failed");
  return sample;
}

static void report(const char *name, double *a, double *b, double *ratios, int runs, double unit) {
  printf("%s %.1f %.1f %.4f %.4f %.4f\n", name, quantile(a, runs, 0.5) * unit,
         quantile(b, runs, 0.5) * unit, quantile(ratios, runs, 0.5), quantile(ratios, runs, 0.1),
         quantile(ratios, runs, 0.9));
}

int main(int argc, char **argv) {
  int runs, split = 0;
  char **first, **second;
  double *times[3], *peaks[3];

  if (argc < 6 || strcmp(argv[2], "--") != 0 || (runs = atoi(argv[1])) < 1) {
    fprintf(stderr, "usage: bench_alternate RUNS -- COMMAND A... -- COMMAND B...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) split = i;
  }
  if (split == 0 || split == 3 || split == argc - 1) {
    fprintf(stderr, "bench_alternate: give two commands, each after --\n");
    return 2;
  }
  argv[split] = NULL;
  first = argv + 3;
  second = argv + split + 1;
  /* Allocated and written before the first fork, so that every child starts from the same
   * pages of its parent's. */
  for (int i = 0; i < 3; ++i) {
    times[i] = malloc((size_t)runs * sizeof(double));
    peaks[i] = malloc((size_t)runs * sizeof(double));
    if (!times[i] || !peaks[i]) return 2;
    memset(times[i], 0, (size_t)runs * sizeof(double));
    memset(peaks[i], 0, (size_t)runs * sizeof(double));
  }

  for (int i = 0; i < 2; ++i) { /* warms the page cache and the dynamic loader's files */
    runOnce(first);
    runOnce(second);
  }
  for (int i = 0; i < runs; ++i) {
    struct Sample a, b;
    if (i % 2 == 0) {
      a = runOnce(first);
      b = runOnce(second);
    } else {
      b = runOnce(second);
      a = runOnce(first);
    }
    times[0][i] = a.seconds;
    times[1][i] = b.seconds;
    times[2][i] = a.seconds / b.seconds;
    peaks[0][i] = a.peakKb;
    peaks[1][i] = b.peakKb;
    peaks[2][i] = a.peakKb / b.peakKb;
  }
  report("time", times[0], times[1], times[2], runs, 1e6);
  report("peak", peaks[0], peaks[1], peaks[2], runs, 1);
  return 0;
}
