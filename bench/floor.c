/* The floor for a whole run: only the work that any program writing these two screens must do.
 * It reads brellnx.cfg and brellnx.dat in 512-byte blocks to their end, writes the banner and
 * progress lines to standard output, and writes scores.txt and scores.ans from bytes known in
 * advance, in 512-byte pieces. It decides nothing, so the time it takes is I/O and start-up. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "floor_screens.h"

static const char *const kLines[] = {
    "Brellonix   (v 1.0)    08-23-93\r\n",
    "By:  Tarnel Soft     (555) 555-0142 BBS\r\n",
    "Keep your callers up to date\r\n",
    " with the latest scores.\r\n",
    "Questions or ideas? Call the board above.\r\n",
    "Thanks!\r\n",
};

static int fail(const char *what) {
  perror(what);
  return 1;
}

static int readAll(const char *path) {
  char block[512];
  ssize_t got;
  int fd = open(path, O_RDONLY);
  if (fd < 0) return fail(path);
  while ((got = read(fd, block, sizeof block)) > 0) {
  }
  close(fd);
  return got < 0 ? fail(path) : 0;
}

static int writeLine(const char *line) {
  size_t length = strlen(line);
  return write(STDOUT_FILENO, line, length) == (ssize_t)length ? 0 : fail("stdout");
}

static int writeScreen(const char *path, const unsigned char *bytes, size_t length) {
  size_t done;
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return fail(path);
  for (done = 0; done < length; done += 512) {
    size_t piece = length - done < 512 ? length - done : 512;
    if (write(fd, bytes + done, piece) != (ssize_t)piece) return fail(path);
  }
  return close(fd) == 0 ? 0 : fail(path);
}

int main(void) {
  size_t i;
  for (i = 0; i < sizeof kLines / sizeof kLines[0]; ++i) {
    if (writeLine(kLines[i])) return 1;
  }
  if (readAll("brellnx.cfg") || readAll("brellnx.dat")) return 1;
  if (writeLine("Generating MONO Screen.\r\n")) return 1;
  if (writeScreen("scores.txt", kMonoScreen, sizeof kMonoScreen)) return 1;
  if (writeLine("Generating ANSI Screen.\r\n")) return 1;
  return writeScreen("scores.ans", kAnsiScreen, sizeof kAnsiScreen);
}
