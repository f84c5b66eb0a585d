/* A small program the system tests start as a real child process.
 *   child_probe report <file> [args...]  writes what it was started with to <file>
 *   child_probe sleep <seconds>          sleeps (at most a minute), then exits 0
 *   child_probe [args...]                with ZOLTA_PROBE_REPORT set: reports to that file
 * It is also stamped with the project's version, for the file-version reader. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void link_of(const char* fd, char* out, size_t size) {
  char path[64];
  snprintf(path, sizeof path, "/proc/self/fd/%s", fd);
  ssize_t n = readlink(path, out, size - 1);
  out[n > 0 ? n : 0] = '\0';
}

static int report(const char* file, int first, int argc, char** argv) {
  char tmp[4096], fd0[256], fd1[256];
  snprintf(tmp, sizeof tmp, "%s.part", file);
  FILE* f = fopen(tmp, "wb");
  if (!f) return 1;
  link_of("0", fd0, sizeof fd0);
  link_of("1", fd1, sizeof fd1);
  /* NUL-separated fields: session, stdin, stdout, then the arguments. */
  fprintf(f, "%ld%c%s%c%s%c", (long)getsid(0), 0, fd0, 0, fd1, 0);
  for (int i = first; i < argc; ++i) fprintf(f, "%s%c", argv[i], 0);
  fclose(f);
  return rename(tmp, file) == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  const char* to = getenv("ZOLTA_PROBE_REPORT");
  if (to && *to) return report(to, 1, argc, argv);
  if (argc >= 3 && strcmp(argv[1], "report") == 0) return report(argv[2], 3, argc, argv);
  if (argc >= 3 && strcmp(argv[1], "sleep") == 0) {
    int s = atoi(argv[2]);
    sleep((unsigned)(s > 60 ? 60 : s));
    return 0;
  }
  return 2;
}
