// Holds a file open for writing, sharing it for reading only, until standard
// input ends: hold_open NAME. Writes "held" once the file is open.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    return 120;
  }
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return 121;
  }
  DWORD count = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &count, nullptr);
  char byte = 0;
  while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &count, nullptr) && count == 1) {
  }
  ::CloseHandle(file);
  return 0;
}
