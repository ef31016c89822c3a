/* The floor of a batch: in one process only what must be done per file --
 * open, fstat, read 80 bytes, close, compare the eight signatures, and on a
 * match renameat2 without replacing. With -n the renames are left out and a
 * match only looks at the new name. With -t N the names are shared out among
 * N threads, each taking the next name not yet taken. Names come one per
 * line on stdin. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int dry;
static char **names;
static size_t count;
static size_t next_name;
static pthread_mutex_t taking = PTHREAD_MUTEX_INITIALIZER;

static const char *extension(const unsigned char *h) {
  if (!memcmp(h, "PK", 2)) return "ZIP";
  if (!memcmp(h, "GIF", 3)) return "GIF";
  if (!memcmp(h + 6, "JFIF", 4)) return "JPG";
  if (!memcmp(h, "MZ", 2)) return "EXE";
  if (!memcmp(h + 8, "AVI", 3)) return "AVI";
  if (!memcmp(h, "BM", 2)) return "BMP";
  if (!memcmp(h + 8, "WAVE", 4)) return "WAV";
  if (!memcmp(h, "MThd", 4)) return "MID";
  return NULL;
}

static void one_file(const char *name) {
  char target[4200];
  unsigned char h[80];
  struct stat st;
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  const ssize_t got = fstat(fd, &st) == 0 ? read(fd, h, sizeof h) : -1;
  close(fd);
  if (got != 80) return;
  const char *ext = extension(h);
  if (!ext) return;
  const char *dot = strrchr(name, '.');
  snprintf(target, sizeof target, "%.*s.%s", (int)(dot ? dot - name : (long)strlen(name)), name, ext);
  if (dry) {
    struct stat look;
    (void)lstat(target, &look);
  } else {
    (void)renameat2(AT_FDCWD, name, AT_FDCWD, target, RENAME_NOREPLACE);
  }
}

static void *take_names(void *unused) {
  (void)unused;
  for (;;) {
    pthread_mutex_lock(&taking);
    const size_t i = next_name++;
    pthread_mutex_unlock(&taking);
    if (i >= count) return NULL;
    one_file(names[i]);
  }
}

int main(int argc, char **argv) {
  int threads = 1;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "-n")) dry = 1;
    if (!strcmp(argv[i], "-t") && i + 1 < argc) threads = atoi(argv[++i]);
  }
  if (threads <= 1) {
    char name[4096];
    while (fgets(name, sizeof name, stdin)) {
      name[strcspn(name, "\n")] = 0;
      one_file(name);
    }
    return 0;
  }
  size_t room = 1024;
  names = malloc(room * sizeof *names);
  char name[4096];
  while (names && fgets(name, sizeof name, stdin)) {
    name[strcspn(name, "\n")] = 0;
    if (count == room && !(names = realloc(names, (room *= 2) * sizeof *names))) return 1;
    names[count++] = strdup(name);
  }
  pthread_t *pool = malloc((size_t)threads * sizeof *pool);
  if (!names || !pool) return 1;
  for (int t = 0; t < threads; ++t) pthread_create(&pool[t], NULL, take_names, NULL);
  for (int t = 0; t < threads; ++t) pthread_join(pool[t], NULL);
  return 0;
}
