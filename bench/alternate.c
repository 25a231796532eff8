/* Times two commands side by side: runs them in turn, pair after pair, in the current
 * directory, with no controlling terminal and standard input, output and error on /dev/null,
 * as a scheduler would. Alternating keeps a drift in the machine's speed from favouring one.
 * Prints each command's median wall time and peak memory, and the median of the pairs' ratios.
 *
 * Usage: bench_alternate RUNS -- COMMAND A... -- COMMAND B... */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

extern char **environ;

struct Sample {
  double seconds;
  long peakKb;
};

static int byValue(const void *left, const void *right) {
  double a = *(const double *)left, b = *(const double *)right;
  return (a > b) - (a < b);
}

static double median(double *values, int count) {
  qsort(values, (size_t)count, sizeof *values, byValue);
  return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

static double now(void) {
  struct timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return (double)time.tv_sec + (double)time.tv_nsec / 1e9;
}

static struct Sample runOnce(char **command) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  struct Sample sample;
  struct rusage usage;
  pid_t pid;
  int status, error;
  double start;

  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd < 3; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  }
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  start = now();
  error = posix_spawnp(&pid, command[0], &actions, &attributes, command, environ);
  if (error != 0) {
    fprintf(stderr, "bench_alternate: cannot run '%s': %s\n", command[0], strerror(error));
    exit(2);
  }
  if (wait4(pid, &status, 0, &usage) != pid) {
    perror("bench_alternate: wait4");
    exit(2);
  }
  sample.seconds = now() - start;
  sample.peakKb = usage.ru_maxrss;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "bench_alternate: '%s' failed (wait status %d)\n", command[0], status);
    exit(2);
  }
  return sample;
}

static void report(const char *label, char **command, double *seconds, long peakKb, int runs) {
  double middle = median(seconds, runs);
  printf("%s %-24s median %10.1f us   p10 %10.1f us   p90 %10.1f us   peak %6ld kB\n", label,
         command[0], middle * 1e6, seconds[runs / 10] * 1e6, seconds[runs - 1 - runs / 10] * 1e6,
         peakKb);
}

int main(int argc, char **argv) {
  int runs, split = 0;
  char **first, **second;
  double *timesA, *timesB, *ratios;
  long peakA = 0, peakB = 0;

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
  timesA = calloc((size_t)runs, sizeof *timesA);
  timesB = calloc((size_t)runs, sizeof *timesB);
  ratios = calloc((size_t)runs, sizeof *ratios);
  if (!timesA || !timesB || !ratios) return 2;

  for (int i = 0; i < 3; ++i) { /* warm the page cache and the dynamic loader's files */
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
    timesA[i] = a.seconds;
    timesB[i] = b.seconds;
    ratios[i] = a.seconds / b.seconds;
    if (a.peakKb > peakA) peakA = a.peakKb;
    if (b.peakKb > peakB) peakB = b.peakKb;
  }
  report("A", first, timesA, peakA, runs);
  report("B", second, timesB, peakB, runs);
  printf("median ratio A/B over %d pairs: %.2f\n", runs, median(ratios, runs));
  return 0;
}
