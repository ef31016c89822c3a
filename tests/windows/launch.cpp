// Starts a program with an exact command line, which Wine cannot be given
// from its own arguments (it quotes words with blanks and drops doubled
// blanks): launch PROGRAM HEX [DIRECTORY], where HEX is the command line's
// UTF-16 units as four hex digits each, and DIRECTORY the program's current
// directory (a share's \\HOST\SHARE path, or one too deep for a shell to
// start it in). The standard handles are passed on; the exit status is the
// program's.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 4) {
    return 120;
  }
  std::wstring line;
  const std::wstring hex = argv[2];
  for (std::size_t i = 0; i + 4 <= hex.size(); i += 4) {
    line += static_cast<wchar_t>(std::stoul(hex.substr(i, 4), nullptr, 16));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // The directory is made the launcher's own and so inherited: Wine 8 does
  // not start a process in a share given as CreateProcessW's directory.
  if (argc == 4 && !::SetCurrentDirectoryW(argv[3])) {
    return 123;
  }
  if (!::CreateProcessW(argv[1], line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return 121;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 122;
  ::GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
