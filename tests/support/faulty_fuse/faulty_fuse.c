/* A FUSE file system for the end-to-end tests: it shows a directory of the build machine's
 * (BACKING) at MOUNTPOINT, file for file, with one fault of a real file system:
 *
 *   faulty_fuse FAULT BACKING MOUNTPOINT
 *
 *   flush-fails         every close of a file that was written fails with EIO, as a network
 *                       file system's last flush does when the server is gone; what was
 *                       written is in BACKING all the same
 *   short-writes        every write takes half of what it is asked (at least one byte)
 *   stalled-reads       every read waits until the tests release it, and gives up with EINTR
 *                       when the reader is interrupted, as a stalled network mount does
 *   deaf-stalled-reads  the same, but an interrupt changes nothing: only the release ends it
 *   room-for-1k         each file has room for its first 1,024 bytes: a write takes what fits
 *                       there, and one with nothing that fits fails with ENOSPC
 *   zero-writes         every write takes nothing and says so (returns 0), as no real file
 *                       system should but a FUSE one can
 *   cuts-fail           every cut of a file's length (truncate) fails with EIO
 *   failing-listings    a directory's listing gives its first entries, then fails with EIO
 *                       when asked for the rest, as a failing disk or server does part way
 *   mirror              no fault: the same files on another device, as a FUSE mirror (bindfs,
 *                       disorderfs) shows them
 *   fat-names           names are found without regard to letter case, and each spelling of
 *                       a name has an inode number of its own, as a FUSE FAT mount (fusefat)
 *                       and a CIFS share mounted with noserverino make them up
 *   stalled-writes      every write waits until the tests release it, whatever interrupts it
 *   stalled-failing-flushes  every close of a file that was written waits until the tests
 *                       release it, whatever interrupts it, and then fails with EIO
 *
 * Every file is opened for direct I/O, so that each read and write reaches this program as the
 * reader or writer made it, and so does its answer.
 *
 * Standard output says "mounted" once the mount is there (or nothing, with libfuse's reason
 * on standard error, when it cannot be made), then "stalled" when a read, a write or a flush
 * begins to wait.
 * Standard input is the tests' hold on it: a line "release" ends every wait, now and later,
 * and the end of the input (the tests closed it, or died) releases, unmounts and ends it. */
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum Fault {
  kFlushFails,
  kShortWrites,
  kStalledReads,
  kDeafStalledReads,
  kRoomFor1K,
  kZeroWrites,
  kCutsFail,
  kFailingListings,
  kMirror,
  kFatNames,
  kStalledWrites,
  kStalledFailingFlushes
};

enum { kRoom = 1024 }; /* room-for-1k's room in each file */

static enum Fault fault;
static int backing = -1; /* the backing directory, which every path is relative to */
static const char* mountpoint;
static struct fuse* session;

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t releasedChanged = PTHREAD_COND_INITIALIZER;
static int released = 0;

/* One line to the tests, in one write. */
static void say(const char* line) {
  char text[64];
  const int length = snprintf(text, sizeof text, "%s\n", line);
  if (write(STDOUT_FILENO, text, (size_t)length) != length) {
    /* the tests have gone; their input's end will follow */
  }
}

/* "/a/b" as a path relative to the backing directory, as asked: "a/b", and "." for the root. */
static const char* asAsked(const char* path) { return path[1] == '\0' ? "." : path + 1; }

/* For fat-names: the name in directory `directory` (relative to the backing directory) that
 * `name` spells in another letter case, written into `found`; `name` itself where there is
 * none, or where it is there as it stands. */
static void nameInAnyCase(const char* directory, const char* name, char* found, size_t size) {
  snprintf(found, size, "%s", name);
  struct stat info;
  char exact[PATH_MAX];
  snprintf(exact, sizeof exact, "%s/%s", directory, name);
  if (fstatat(backing, exact, &info, AT_SYMLINK_NOFOLLOW) == 0) return;
  const int fd = openat(backing, directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  if (listing == NULL) {
    close(fd);
    return;
  }
  for (struct dirent* entry; (entry = readdir(listing)) != NULL;) {
    if (strcasecmp(entry->d_name, name) == 0) {
      snprintf(found, size, "%s", entry->d_name);
      break;
    }
  }
  closedir(listing);
}

/* `path` relative to the backing directory, into `where`: as asked, or for fat-names with each
 * of its names in the letter case that the backing directory has. */
static const char* relativeInto(const char* path, char* where, size_t size) {
  if (fault != kFatNames || path[1] == '\0') return asAsked(path);
  snprintf(where, size, ".");
  char rest[PATH_MAX];
  snprintf(rest, sizeof rest, "%s", path + 1);
  char* saved = NULL;
  for (char* name = strtok_r(rest, "/", &saved); name != NULL; name = strtok_r(NULL, "/", &saved)) {
    char found[NAME_MAX + 1];
    nameInAnyCase(where, name, found, sizeof found);
    const size_t used = strlen(where);
    snprintf(where + used, size - used, "/%s", found);
  }
  return where;
}

/* A path's buffer and its path relative to the backing directory, in a call. */
#define RELATIVE(name, path)   \
  char name##Buffer[PATH_MAX]; \
  const char* name = relativeInto((path), name##Buffer, sizeof name##Buffer)

/* For fat-names: the inode number of a spelling, told by the spelling itself (FNV-1a), as a
 * file system that makes numbers up per name gives it. */
static ino_t spellingNumber(const char* path) {
  uint64_t hash = 14695981039346656037ull;
  for (const char* c = path; *c != '\0'; ++c) hash = (hash ^ (unsigned char)*c) * 1099511628211ull;
  return (ino_t)(hash | 1);
}

static int result(int value) { return value < 0 ? -errno : value; }

static void* init(struct fuse_conn_info* connection, struct fuse_config* config) {
  (void)connection;
  config->direct_io = 1;
  config->kernel_cache = 0;
  config->entry_timeout = 0;
  config->negative_timeout = 0;
  config->attr_timeout = 0;
  config->use_ino = 1;
  return NULL;
}

static int getAttributes(const char* path, struct stat* info, struct fuse_file_info* file) {
  RELATIVE(at, path);
  const int done = file != NULL ? result(fstat((int)file->fh, info))
                                : result(fstatat(backing, at, info, AT_SYMLINK_NOFOLLOW));
  if (done == 0 && fault == kFatNames && path != NULL) info->st_ino = spellingNumber(path);
  return done;
}

static int checkAccess(const char* path, int mode) {
  RELATIVE(at, path);
  return result(faccessat(backing, at, mode, AT_EACCESS));
}

/* A failing listing numbers its entries, so that the reader comes back for the rest at the
 * first one it did not take, and that is where it fails. */
static int readDirectory(const char* path, void* into, fuse_fill_dir_t fill, off_t offset,
                         struct fuse_file_info* file, enum fuse_readdir_flags flags) {
  (void)file;
  (void)flags;
  const int failing = fault == kFailingListings;
  if (failing && offset > 0) return -EIO;
  RELATIVE(at, path);
  const int fd = openat(backing, at, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -errno;
  DIR* directory = fdopendir(fd);
  if (directory == NULL) {
    const int error = errno;
    close(fd);
    return -error;
  }
  off_t next = 0;
  for (struct dirent* entry; (entry = readdir(directory)) != NULL;) {
    struct stat info;
    memset(&info, 0, sizeof info);
    info.st_ino = entry->d_ino;
    info.st_mode = (mode_t)(entry->d_type << 12);
    if (fill(into, entry->d_name, &info, failing ? ++next : 0, 0) != 0) break;
  }
  closedir(directory);
  return 0;
}

static int openFile(const char* path, struct fuse_file_info* file) {
  RELATIVE(at, path);
  const int fd = openat(backing, at, (file->flags & ~O_NOFOLLOW) | O_CLOEXEC);
  if (fd < 0) return -errno;
  file->fh = (uint64_t)fd;
  file->direct_io = 1;
  return 0;
}

static int createFile(const char* path, mode_t mode, struct fuse_file_info* file) {
  RELATIVE(at, path);
  const int fd = openat(backing, at, file->flags | O_CREAT | O_CLOEXEC, mode);
  if (fd < 0) return -errno;
  file->fh = (uint64_t)fd;
  file->direct_io = 1;
  return 0;
}

/* Waits until the tests release the reads, or, unless deaf, until the reader is interrupted:
 * then false. */
static int waitForRelease(void) {
  say("stalled");
  pthread_mutex_lock(&lock);
  while (!released) {
    if (fault == kStalledReads && fuse_interrupted()) break; /* the others are deaf */
    struct timespec until;
    clock_gettime(CLOCK_REALTIME, &until);
    until.tv_nsec += 20 * 1000 * 1000;
    if (until.tv_nsec >= 1000 * 1000 * 1000) {
      until.tv_sec += 1;
      until.tv_nsec -= 1000 * 1000 * 1000;
    }
    pthread_cond_timedwait(&releasedChanged, &lock, &until);
  }
  const int wasReleased = released;
  pthread_mutex_unlock(&lock);
  return wasReleased;
}

static int readFile(const char* path, char* into, size_t size, off_t offset,
                    struct fuse_file_info* file) {
  (void)path;
  if ((fault == kStalledReads || fault == kDeafStalledReads) && !waitForRelease()) return -EINTR;
  return result((int)pread((int)file->fh, into, size, offset));
}

static int writeFile(const char* path, const char* bytes, size_t size, off_t offset,
                     struct fuse_file_info* file) {
  (void)path;
  if (fault == kStalledWrites) waitForRelease();
  if (fault == kShortWrites && size > 1) size -= size / 2;
  if (fault == kZeroWrites) return 0;
  if (fault == kRoomFor1K) {
    if (offset >= kRoom) return -ENOSPC;
    if (offset + (off_t)size > kRoom) size = (size_t)(kRoom - offset);
  }
  return result((int)pwrite((int)file->fh, bytes, size, offset));
}

/* Called at every close of a descriptor on the file, whose own flags it is not told: the
 * backing file was opened as the file was. */
static int flushFile(const char* path, struct fuse_file_info* file) {
  (void)path;
  const int written = (fcntl((int)file->fh, F_GETFL) & O_ACCMODE) != O_RDONLY;
  if (fault == kStalledFailingFlushes && written) waitForRelease();
  return (fault == kFlushFails || fault == kStalledFailingFlushes) && written ? -EIO : 0;
}

static int releaseFile(const char* path, struct fuse_file_info* file) {
  (void)path;
  close((int)file->fh);
  return 0;
}

static int truncateFile(const char* path, off_t size, struct fuse_file_info* file) {
  if (fault == kCutsFail) return -EIO;
  if (file != NULL) return result(ftruncate((int)file->fh, size));
  RELATIVE(at, path);
  const int fd = openat(backing, at, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -errno;
  const int done = result(ftruncate(fd, size));
  close(fd);
  return done;
}

static int setTimes(const char* path, const struct timespec times[2], struct fuse_file_info* file) {
  if (file != NULL) return result(futimens((int)file->fh, times));
  RELATIVE(at, path);
  return result(utimensat(backing, at, times, AT_SYMLINK_NOFOLLOW));
}

static int setMode(const char* path, mode_t mode, struct fuse_file_info* file) {
  if (file != NULL) return result(fchmod((int)file->fh, mode));
  RELATIVE(at, path);
  return result(fchmodat(backing, at, mode, 0));
}

static int removeFile(const char* path) {
  RELATIVE(at, path);
  return result(unlinkat(backing, at, 0));
}

static int rename2(const char* from, const char* to, unsigned int flags) {
  if (flags != 0) return -EINVAL;
  RELATIVE(old, from);
  RELATIVE(new, to);
  return result(renameat(backing, old, backing, new));
}

static int fileSystemStatus(const char* path, struct statvfs* status) {
  (void)path;
  return result(fstatvfs(backing, status));
}

/* Unmounts lazily, so that a file still open there is no obstacle: as root with umount2, and
 * otherwise through fusermount3. */
static void unmount(void) {
  if (geteuid() == 0) {
    umount2(mountpoint, MNT_DETACH);
    return;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("fusermount3", "fusermount3", "-u", "-z", "-q", mountpoint, (char*)NULL);
    _exit(127);
  }
  if (pid > 0) waitpid(pid, NULL, 0);
}

static void release(void) {
  pthread_mutex_lock(&lock);
  released = 1;
  pthread_cond_broadcast(&releasedChanged);
  pthread_mutex_unlock(&lock);
}

/* Reads the tests' lines until their end. */
static void* watchTheTests(void* unused) {
  (void)unused;
  char line[64];
  while (fgets(line, sizeof line, stdin) != NULL) {
    if (strcmp(line, "release\n") == 0) release();
  }
  release();
  fuse_exit(session);
  unmount();
  return NULL;
}

int main(int argc, char** argv) {
  static const char* const kFaults[] = {
      "flush-fails", "short-writes", "stalled-reads",  "deaf-stalled-reads",
      "room-for-1k", "zero-writes",  "cuts-fail",      "failing-listings",
      "mirror",      "fat-names",    "stalled-writes", "stalled-failing-flushes"};
  int known = -1;
  for (int i = 0; argc == 4 && i < (int)(sizeof kFaults / sizeof *kFaults); ++i) {
    if (strcmp(argv[1], kFaults[i]) == 0) known = i;
  }
  if (known < 0) {
    fprintf(stderr,
            "usage: %s flush-fails|short-writes|stalled-reads|deaf-stalled-reads|room-for-1k|"
            "zero-writes|cuts-fail|failing-listings|mirror|fat-names|stalled-writes|stalled-"
            "failing-flushes BACKING "
            "MOUNTPOINT\n",
            argv[0]);
    return 2;
  }
  fault = (enum Fault)known;
  /* A test that has gone makes a line to it fail, not this program. */
  signal(SIGPIPE, SIG_IGN);
  mountpoint = argv[3];
  backing = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (backing < 0) {
    fprintf(stderr, "%s: cannot open '%s': %s\n", argv[0], argv[2], strerror(errno));
    return 1;
  }

  static const struct fuse_operations operations = {
      .init = init,
      .getattr = getAttributes,
      .access = checkAccess,
      .readdir = readDirectory,
      .open = openFile,
      .create = createFile,
      .read = readFile,
      .write = writeFile,
      .flush = flushFile,
      .release = releaseFile,
      .truncate = truncateFile,
      .utimens = setTimes,
      .chmod = setMode,
      .unlink = removeFile,
      .rename = rename2,
      .statfs = fileSystemStatus,
  };
  char* words[] = {argv[0], "-o", "fsname=brellnx-faulty-fuse", NULL};
  struct fuse_args args = FUSE_ARGS_INIT(3, words);
  session = fuse_new(&args, &operations, sizeof operations, NULL);
  if (session == NULL) return 1;
  if (fuse_mount(session, mountpoint) != 0) {
    fuse_destroy(session);
    return 1;
  }
  say("mounted");
  pthread_t watcher;
  pthread_create(&watcher, NULL, watchTheTests, NULL);
  pthread_detach(watcher);
  const int ended = fuse_loop_mt(session, 0);
  fuse_unmount(session);
  fuse_destroy(session);
  return ended == 0 ? 0 : 1;
}
