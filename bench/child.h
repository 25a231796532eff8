/* Starting a command for a benchmark, shared by bench_alternate and bench_stop.
 *
 * The child is made by fork and exec, never by posix_spawn or vfork: their child shares its
 * parent's memory until exec, so the kernel counts the parent's resident pages into the
 * child's peak (ru_maxrss), and a small program then shows its parent's peak as its own. A
 * forked child of this small parent starts with only the few pages the parent has written.
 *
 * The child runs as under a scheduler: in a session of its own with no controlling terminal,
 * standard input, output and error on /dev/null, and the stop signals at their defaults and
 * unblocked whatever the shell that started the benchmark left them as. */
#ifndef BENCH_CHILD_H
#define BENCH_CHILD_H

#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now(void) {
  struct timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return (double)time.tv_sec + (double)time.tv_nsec / 1e9;
}

/* In the child, after fork: sets it up and execs the command, or ends with status 127 after
 * saying why on the benchmark's own standard error. */
static void execCommand(char **command) {
  static const int kStops[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
  sigset_t none;
  int error = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  int null = open("/dev/null", O_RDWR);

  setsid();
  for (size_t i = 0; i < sizeof kStops / sizeof kStops[0]; ++i) signal(kStops[i], SIG_DFL);
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, NULL);
  if (null >= 0) {
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    if (null > 2) close(null);
  }
  execvp(command[0], command);
  dprintf(error, "bench: cannot run '%s': %s\n", command[0], strerror(errno));
  _exit(127);
}

/* Starts the command; ends the benchmark if it cannot fork. */
static pid_t startCommand(char **command) {
  pid_t pid = fork();
  if (pid < 0) {
    perror("bench: fork");
    exit(2);
  }
  if (pid == 0) execCommand(command);
  return pid;
}

/* Waits for the child to end; returns its wait status and sets its peak memory in kB. */
static int waitCommand(pid_t pid, long *peakKb) {
  struct rusage usage;
  int status;
  while (wait4(pid, &status, 0, &usage) != pid) {
    if (errno != EINTR) {
      perror("bench: wait4");
      exit(2);
    }
  }
  *peakKb = usage.ru_maxrss;
  return status;
}

/* Ends the benchmark, naming the command: a run that failed measures nothing. */
static void failCommand(char **command, int status, const char *what) {
  fprintf(stderr, "bench: '%s", command[0]);
  for (int i = 1; command[i]; ++i) fprintf(stderr, " %s", command[i]);
  if (WIFSIGNALED(status)) {
    fprintf(stderr, "' %s: ended by signal %d\n", what, WTERMSIG(status));
  } else {
    fprintf(stderr, "' %s: exit status %d\n", what, WEXITSTATUS(status));
  }
  exit(2);
}

static int byValue(const void *left, const void *right) {
  double a = *(const double *)left, b = *(const double *)right;
  return (a > b) - (a < b);
}

/* Sorts the values and returns the one at fraction p of the way (0.5 the median). */
static double quantile(double *values, int count, double p) {
  double at = p * (count - 1);
  int below = (int)at;
  qsort(values, (size_t)count, sizeof *values, byValue);
  if (below + 1 >= count) return values[count - 1];
  return values[below] + (at - below) * (values[below + 1] - values[below]);
}

#endif
