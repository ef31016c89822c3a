/* The Windows floor of a batch: in one process only what must be done per
 * file -- open, read 80 bytes, close, compare the eight signatures, and on a
 * match MoveFileExW without replacing. With -n the renames are left out and a
 * match only looks at the new name. Names come one per line on stdin. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static const wchar_t *extension(const unsigned char *h) {
  if (!memcmp(h, "PK", 2)) return L"ZIP";
  if (!memcmp(h, "GIF", 3)) return L"GIF";
  if (!memcmp(h + 6, "JFIF", 4)) return L"JPG";
  if (!memcmp(h, "MZ", 2)) return L"EXE";
  if (!memcmp(h + 8, "AVI", 3)) return L"AVI";
  if (!memcmp(h, "BM", 2)) return L"BMP";
  if (!memcmp(h + 8, "WAVE", 4)) return L"WAV";
  if (!memcmp(h, "MThd", 4)) return L"MID";
  return NULL;
}

int main(int argc, char **argv) {
  const int dry = argc > 1 && !strcmp(argv[1], "-n");
  char line[1024];
  wchar_t name[1024], target[1100];
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\r\n")] = 0;
    if (!MultiByteToWideChar(CP_ACP, 0, line, -1, name, 1024)) continue;
    unsigned char h[80];
    DWORD got = 0;
    HANDLE file = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) continue;
    const BOOL read = ReadFile(file, h, sizeof h, &got, NULL);
    CloseHandle(file);
    if (!read || got != 80) continue;
    const wchar_t *ext = extension(h);
    if (!ext) continue;
    const wchar_t *dot = wcsrchr(name, L'.');
    const int stem = (int)(dot ? dot - name : (long)wcslen(name));
    _snwprintf(target, 1100, L"%.*ls.%ls", stem, name, ext);
    if (dry) {
      (void)GetFileAttributesW(target);
    } else {
      (void)MoveFileExW(name, target, 0);
    }
  }
  return 0;
}
