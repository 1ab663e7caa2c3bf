/*
 * Each call builds one complete line in a local buffer and appends it in a single write under a
 * lock, opening the file anew each time; sys_log formats its own text first and hands the result
 * on.
 */
#include "simlog.h"

#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include "pos_system.h"
#include "simroot.h"

static pthread_mutex_t g_logLock = PTHREAD_MUTEX_INITIALIZER;

void simLog(const char *fmt, ...) {
  char line[1024];
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  int n = snprintf(line, sizeof line, "%lld ", (long long)ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
  va_list ap;
  va_start(ap, fmt);
  int m = vsnprintf(line + n, sizeof line - n - 1, fmt, ap);
  va_end(ap);
  if (m < 0) m = 0;
  n += m;
  // vsnprintf returns the uncut length, so a long text is clamped to 1022, leaving index 1022 for
  // the newline.
  if (n > (int)sizeof line - 2) n = (int)sizeof line - 2;
  line[n++] = '\n';

  pthread_mutex_lock(&g_logLock);
  int fd = 2;
  char path[512];
  if (simRoot()[0] && simPath("/terminal.log", path, sizeof path))
    fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd >= 0) {
    ssize_t w = write(fd, line, n);
    (void)w;
    if (fd != 2) close(fd);
  }
  pthread_mutex_unlock(&g_logLock);
}

void sys_log(const char *fmt, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  simLog("%s", text);
}
