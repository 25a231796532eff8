/* Preloaded into brellnx by the end-to-end tests: delays the opening of brellnx.dat by a
 * second, after the run has looked for a stop and before the call that waits, and marks the
 * delay with a file "delaying" in the current directory. A stop sent meanwhile is then one that
 * arrived just before a call that waits, which only the run's tick can end. With
 * BRELLNX_DELAY_SECONDS set, the delay lasts that many seconds instead: a long one is a call
 * that no signal ends, as in a driver that does not let go. BRELLNX_DELAY_NAME names another
 * file to delay instead. With BRELLNX_DELAY_CALL=rename, a rename from that name is delayed
 * instead of its opening: --fix held between the steps that put its new file in place. With
 * BRELLNX_FLOCK_FAILS set, every flock fails with ENOLCK, as on a network file system whose
 * lock service is down. */
#define _GNU_SOURCE
/* open and open64 are defined apart here, each as the C library has it, whatever the build's
 * choice of file offsets. */
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

/* The name whose opening is delayed: brellnx.dat, or BRELLNX_DELAY_NAME where that is set
 * (brellnx.dat.tmp, the file that --fix writes before it replaces brellnx.dat). */
static int isTheName(const char* path) {
  const char* name = getenv("BRELLNX_DELAY_NAME");
  if (name == NULL) name = "brellnx.dat";
  const size_t length = strlen(path), wanted = strlen(name);
  return length >= wanted && strcmp(path + length - wanted, name) == 0 &&
         (length == wanted || path[length - wanted - 1] == '/');
}

/* True where the calls delayed are the renames of the name rather than its openings. */
static int delaysRenames(void) {
  const char* call = getenv("BRELLNX_DELAY_CALL");
  return call != NULL && strcmp(call, "rename") == 0;
}

static int isTheDataFile(const char* path) { return !delaysRenames() && isTheName(path); }

static int isTheRenamedFile(const char* path) { return delaysRenames() && isTheName(path); }

typedef int (*OpenAt)(int, const char*, int, ...);
typedef int (*Open)(const char*, int, ...);

/* The C library's own function `name`, found past this library. */
static void next(const char* name, void* function, size_t size) {
  void* symbol = dlsym(RTLD_NEXT, name);
  memcpy(function, &symbol, size);
}

static void delay(void) {
  close(open("delaying", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  struct timespec until;
  clock_gettime(CLOCK_MONOTONIC, &until);
  const char* seconds = getenv("BRELLNX_DELAY_SECONDS");
  until.tv_sec += seconds != NULL ? atoi(seconds) : 1;
  /* Signals that come meanwhile are handled, and the sleep goes on to its end. */
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) != 0) {
  }
}

/* The mode that follows `flags` in the call's own arguments, where the call creates a file. */
#define TAKE_MODE(flags, mode)             \
  do {                                     \
    if ((flags) & (O_CREAT | O_TMPFILE)) { \
      va_list rest;                        \
      va_start(rest, flags);               \
      (mode) = va_arg(rest, mode_t);       \
      va_end(rest);                        \
    }                                      \
  } while (0)

int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  TAKE_MODE(flags, mode);
  if (isTheDataFile(path)) delay();
  OpenAt real;
  next("openat", &real, sizeof real);
  return real(dir, path, flags, mode);
}

/* The C library's open or open64, `name`, after the delay where `path` is brellnx.dat. */
static int openAfterDelay(const char* name, const char* path, int flags, mode_t mode) {
  if (isTheDataFile(path)) delay();
  Open real;
  next(name, &real, sizeof real);
  return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  TAKE_MODE(flags, mode);
  return openAfterDelay("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  TAKE_MODE(flags, mode);
  return openAfterDelay("open64", path, flags, mode);
}

int flock(int fd, int operation) {
  if (getenv("BRELLNX_FLOCK_FAILS") != NULL) {
    errno = ENOLCK;
    return -1;
  }
  int (*real)(int, int);
  next("flock", &real, sizeof real);
  return real(fd, operation);
}

typedef int (*Rename)(const char*, const char*);
typedef int (*RenameAt)(int, const char*, int, const char*);
typedef int (*RenameAt2)(int, const char*, int, const char*, unsigned int);

int rename(const char* from, const char* to) {
  if (isTheRenamedFile(from)) delay();
  Rename real;
  next("rename", &real, sizeof real);
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  if (isTheRenamedFile(from)) delay();
  RenameAt real;
  next("renameat", &real, sizeof real);
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  if (isTheRenamedFile(from)) delay();
  RenameAt2 real;
  next("renameat2", &real, sizeof real);
  return real(fromDir, from, toDir, to, flags);
}
