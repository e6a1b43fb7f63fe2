/* A stand-in for a book: records how it was started, then waits a while.
 *
 * Appends one record to the file named by RECORD_RUN_OUT, written with a
 * single write() so that concurrent runs never interleave:
 *   pid=<process id>
 *   argc=<count>
 *   argv[<i>]=<element>        one line per element
 *   cwd=<working directory>
 *   mark=<RECORD_RUN_MARK>     or the line "mark-unset"
 *   fd<n>=<target of /proc/self/fd/n>, n = 0, 1, 2 ("closed" when not open)
 *   end
 * Values are written as they are (a value holding a line break spans lines).
 * Then sleeps RECORD_RUN_SLEEP_MS milliseconds when that is set, and exits 0.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static char* record;
static size_t record_length;

static void add(const char* a, const char* b) {
  size_t la = strlen(a), lb = strlen(b);
  char* grown = realloc(record, record_length + la + lb + 2);
  if (grown == NULL) exit(2);
  record = grown;
  memcpy(record + record_length, a, la);
  memcpy(record + record_length + la, b, lb);
  record_length += la + lb;
  record[record_length++] = '\n';
  record[record_length] = '\0';
}

int main(int argc, char** argv) {
  char number[64];
  snprintf(number, sizeof number, "%ld", (long)getpid());
  add("pid=", number);
  snprintf(number, sizeof number, "%d", argc);
  add("argc=", number);
  for (int i = 0; i < argc; ++i) {
    char key[64];
    snprintf(key, sizeof key, "argv[%d]=", i);
    add(key, argv[i]);
  }
  char* cwd = getcwd(NULL, 0);
  add("cwd=", cwd != NULL ? cwd : "(unknown)");
  free(cwd);
  const char* mark = getenv("RECORD_RUN_MARK");
  if (mark != NULL)
    add("mark=", mark);
  else
    add("mark-unset", "");
  for (int fd = 0; fd <= 2; ++fd) {
    char link[64], key[16], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    snprintf(key, sizeof key, "fd%d=", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    target[n >= 0 ? n : 0] = '\0';
    add(key, n >= 0 ? target : "closed");
  }
  add("end", "");

  const char* out = getenv("RECORD_RUN_OUT");
  if (out != NULL) {
    int fd = open(out, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return 3;
    if (write(fd, record, record_length) != (ssize_t)record_length) return 4;
    close(fd);
  }

  const char* sleep_ms = getenv("RECORD_RUN_SLEEP_MS");
  long ms = sleep_ms != NULL ? strtol(sleep_ms, NULL, 10) : 0;
  if (ms > 0) {
    struct timespec pause = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
  return 0;
}
