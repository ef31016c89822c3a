/* The floor of a batch: in one process only what must be done per file --
 * open, fstat, read 80 bytes, close, compare the eight signatures, and on a
 * match renameat2 without replacing. With -n the renames are left out and a
 * match only looks at the new name. Names come one per line on stdin. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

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

int main(int argc, char **argv) {
  const int dry = argc > 1 && !strcmp(argv[1], "-n");
  char name[4096], target[4200];
  while (fgets(name, sizeof name, stdin)) {
    name[strcspn(name, "\n")] = 0;
    unsigned char h[80];
    struct stat st;
    const int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    const ssize_t got = fstat(fd, &st) == 0 ? read(fd, h, sizeof h) : -1;
    close(fd);
    if (got != 80) continue;
    const char *ext = extension(h);
    if (!ext) continue;
    const char *dot = strrchr(name, '.');
    snprintf(target, sizeof target, "%.*s.%s", (int)(dot ? dot - name : (long)strlen(name)), name, ext);
    if (dry) {
      struct stat look;
      (void)lstat(target, &look);
    } else {
      (void)renameat2(AT_FDCWD, name, AT_FDCWD, target, RENAME_NOREPLACE);
    }
  }
  return 0;
}
