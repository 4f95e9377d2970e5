/* A library preloaded into a whole program under test (rezgen, formgen) that
 * fails, or kills the program at, the N-th writing call on files of the current
 * folder: opening a name in it, writing, syncing or closing a descriptor so
 * opened, renaming, linking or removing a name in it. Calls on other files
 * (the program's own image, the terminal, standard output) pass untouched, so
 * the count is the same on every run of the program.
 *
 * Environment:
 *   QV_FAULT_AT      N, the call to act on (1 is the first); 0 or unset: none
 *   QV_FAULT_ACTION  "fail" (the call answers -1 with QV_FAULT_ERRNO) or "kill"
 *                    (the process gets SIGKILL at that call, before it is made)
 *   QV_FAULT_ERRNO   the errno of a failed call (default ENOSPC)
 *   QV_FAULT_COUNT   a file that gets the number of counted calls at a normal exit
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#define TRACKED_LIMIT 1024

static long faultAt;
static int killing;
static int faultErrno = ENOSPC;
static long calls;
static int quiet; /* while the shim writes its own count */
static unsigned char tracked[TRACKED_LIMIT];
static char folder[4096]; /* the current folder at start, with a trailing '/' */

__attribute__((constructor)) static void faultSetUp(void) {
  const char* at = getenv("QV_FAULT_AT");
  const char* action = getenv("QV_FAULT_ACTION");
  const char* code = getenv("QV_FAULT_ERRNO");
  faultAt = at != NULL ? atol(at) : 0;
  killing = action != NULL && strcmp(action, "kill") == 0;
  if (code != NULL && atoi(code) > 0) {
    faultErrno = atoi(code);
  }
  if (getcwd(folder, sizeof folder - 1) != NULL) {
    strcat(folder, "/");
  } else {
    folder[0] = 0;
  }
}

__attribute__((destructor)) static void faultReport(void) {
  const char* name = getenv("QV_FAULT_COUNT");
  if (name == NULL) {
    return;
  }
  quiet = 1;
  FILE* out = fopen(name, "w");
  if (out != NULL) {
    fprintf(out, "%ld\n", calls);
    fclose(out);
  }
}

/* Counts one call; answers 1 when this call is to fail (errno is set). */
static int faultHere(void) {
  if (quiet) {
    return 0;
  }
  ++calls;
  if (faultAt <= 0 || calls != faultAt) {
    return 0;
  }
  if (killing) {
    kill(getpid(), SIGKILL);
  }
  errno = faultErrno;
  return 1;
}

/* A name in the current folder, relative or absolute. */
static int local(const char* path) {
  if (quiet || path == NULL) {
    return 0;
  }
  return path[0] != '/' || (folder[0] != 0 && strncmp(path, folder, strlen(folder)) == 0);
}

static int isTracked(int fd) { return fd >= 0 && fd < TRACKED_LIMIT && tracked[fd]; }

static void track(int fd, int on) {
  if (fd >= 0 && fd < TRACKED_LIMIT) {
    tracked[fd] = (unsigned char)on;
  }
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

typedef int (*OpenCall)(const char*, int, ...);
typedef int (*OpenAtCall)(int, const char*, int, ...);

static int openAs(const char* name, const char* path, int flags, mode_t mode) {
  if (local(path) && faultHere()) {
    return -1;
  }
  const int fd = REAL(name, OpenCall)(path, flags, mode);
  if (local(path)) {
    track(fd, 1);
  }
  return fd;
}

static int openAtAs(const char* name, int dir, const char* path, int flags, mode_t mode) {
  const int counted = dir == AT_FDCWD && local(path);
  if (counted && faultHere()) {
    return -1;
  }
  const int fd = REAL(name, OpenAtCall)(dir, path, flags, mode);
  if (counted) {
    track(fd, 1);
  }
  return fd;
}

static mode_t modeOf(int flags, va_list args) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? (mode_t)va_arg(args, int) : 0;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return openAs("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return openAs("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return openAtAs("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const mode_t mode = modeOf(flags, args);
  va_end(args);
  return openAtAs("openat64", dir, path, flags, mode);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (isTracked(fd) && faultHere()) {
    return -1;
  }
  return REAL("write", ssize_t(*)(int, const void*, size_t))(fd, buffer, count);
}

int fsync(int fd) {
  if (isTracked(fd) && faultHere()) {
    return -1;
  }
  return REAL("fsync", int (*)(int))(fd);
}

int fdatasync(int fd) {
  if (isTracked(fd) && faultHere()) {
    return -1;
  }
  return REAL("fdatasync", int (*)(int))(fd);
}

int close(int fd) {
  const int counted = isTracked(fd);
  track(fd, 0);
  const int injected = counted && faultHere();
  const int failure = injected ? errno : 0;
  /* The descriptor goes either way, as a failing close leaves it on Linux. */
  const int result = REAL("close", int (*)(int))(fd);
  if (injected) {
    errno = failure;
    return -1;
  }
  return result;
}

int rename(const char* from, const char* to) {
  if ((local(from) || local(to)) && faultHere()) {
    return -1;
  }
  return REAL("rename", int (*)(const char*, const char*))(from, to);
}

int link(const char* from, const char* to) {
  if ((local(from) || local(to)) && faultHere()) {
    return -1;
  }
  return REAL("link", int (*)(const char*, const char*))(from, to);
}

int unlink(const char* path) {
  if (local(path) && faultHere()) {
    return -1;
  }
  return REAL("unlink", int (*)(const char*))(path);
}
