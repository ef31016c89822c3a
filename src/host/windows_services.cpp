#include "host/windows_services.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "host/windows_names.h"

namespace queltrix {
namespace {

// The console control handler runs on a thread of its own.
std::atomic<bool> interrupt_requested{false};

BOOL WINAPI record_interrupt(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    interrupt_requested.store(true);
    return TRUE;
  }
  return FALSE;
}

HANDLE native(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

Handle wrapped(HANDLE handle) {
  return Handle{reinterpret_cast<std::intptr_t>(handle)};
}

// Names reach this side as bytes; those of paths are ASCII by the name rules.
std::wstring widened(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (const char byte : bytes) {
    wide += static_cast<wchar_t>(static_cast<unsigned char>(byte));
  }
  return wide;
}

unsigned char oem_byte(char16_t unit) {
  const wchar_t wide = static_cast<wchar_t>(unit);
  char bytes[4] = {};
  BOOL substituted = FALSE;
  // No best fit: a full-width letter must never become the ASCII letter it
  // looks like, or a file the user never named would be opened.
  const int count = ::WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes,
                                          sizeof bytes, nullptr, &substituted);
  if (count != 1 || substituted) {
    return 0xFF;
  }
  return static_cast<unsigned char>(bytes[0]);
}

bool drive_exists(char letter) {
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  return ::GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

bool written_drive_missing(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && !drive_exists(name[0]);
}

FileIdentity identity_from(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

WindowsServices::WindowsServices(int, char**) {}

std::string WindowsServices::command_text() {
  const std::u16string_view line(reinterpret_cast<const char16_t*>(::GetCommandLineW()));
  return command_text_from(line.substr(command_text_start(line)), oem_byte);
}

// Bytes as they are: no text-mode translation, so a line end stays CR LF.
void WindowsServices::write_stdout(const char* bytes, std::size_t count) {
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes, static_cast<DWORD>(count), &written,
              nullptr);
}

int WindowsServices::read_stdin_byte() {
  unsigned char byte = 0;
  DWORD got = 0;
  if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &got, nullptr) || got != 1) {
    return -1;
  }
  return byte;
}

// The letter of the current directory; one without a letter (a UNC path)
// counts as C.
std::uint8_t WindowsServices::current_drive() {
  wchar_t directory[MAX_PATH + 1] = {};
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH + 1, directory);
  if (length >= 2 && length <= MAX_PATH && directory[1] == L':') {
    const wchar_t letter = directory[0] & ~0x20;
    if (letter >= L'A' && letter <= L'Z') {
      return static_cast<std::uint8_t>(letter - L'A' + 1);
    }
  }
  return 3;
}

OpenAnswer WindowsServices::open_file(const OpenName& name) {
  if (!name.as_it_stands) {
    // NUL.TXT, COM1.DAT, DIR\CON: Windows would open the device.
    if (names_windows_device(name.typed_form)) {
      return open_refused(OS_ACCESS_DENIED);
    }
    // Windows answers 3 here, Wine 2: ask the drive first.
    if (name.drive_written && !drive_exists(name.typed_form[0])) {
      return open_refused(OS_PATH_NOT_FOUND);
    }
  }
  // Read-only, deny-write: a file another program holds open for writing is
  // a sharing violation. Others may still rename the file while it is read
  // here (its handle stays good), so that of two runs on one file at the
  // same moment one renames it, instead of each refusing the other.
  const HANDLE file = ::CreateFileW(widened(windows_open_text(name)).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return open_refused(windows_open_error(::GetLastError()));
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return open_refused(OS_ACCESS_DENIED);
  }
  if (!::GetFileInformationByHandle(file, &info)) {
    ::CloseHandle(file);
    return open_refused(OS_GENERAL_FAILURE);
  }
  return {wrapped(file), OS_OK, identity_from(info)};
}

// Windows has no per-process handle limit to raise; the open is repeated.
void WindowsServices::raise_handle_limit(unsigned) {}

// Serial, clock and keyboard devices are never opened: a serial read has no
// time-out and cannot be interrupted, and KBD$ and CLOCK$ would be created
// as files.
OpenAnswer WindowsServices::open_device(std::string_view) {
  return open_refused(OS_ACCESS_DENIED);
}

SeekAnswer WindowsServices::seek_to_end(Handle handle) {
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(native(handle), LARGE_INTEGER{}, &position, FILE_END)) {
    return {};
  }
  return {true, static_cast<std::uint64_t>(position.QuadPart)};
}

SeekAnswer WindowsServices::seek_to_start(Handle handle) {
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(native(handle), LARGE_INTEGER{}, &position, FILE_BEGIN) ||
      position.QuadPart != 0) {
    return {};
  }
  return {true, 0};
}

ReadAnswer WindowsServices::read(Handle handle, unsigned char* into, std::size_t room) {
  DWORD got = 0;
  if (!::ReadFile(native(handle), into, static_cast<DWORD>(room), &got, nullptr)) {
    return {};
  }
  return {true, got};
}

bool WindowsServices::close(Handle handle) {
  return ::CloseHandle(native(handle)) != 0;
}

std::optional<FileIdentity> WindowsServices::identity_of(std::string_view written) {
  if (written.empty() || names_windows_device(written) || written_drive_missing(written)) {
    return std::nullopt;
  }
  // No access asked: this only looks at which file the name reaches.
  const HANDLE file = ::CreateFileW(widened(written).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileType(file) == FILE_TYPE_DISK &&
                     ::GetFileInformationByHandle(file, &info) &&
                     !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  ::CloseHandle(file);
  if (!known) {
    return std::nullopt;
  }
  return identity_from(info);
}

bool WindowsServices::name_taken(std::string_view written) {
  if (written.empty() || names_windows_device(written)) {
    return true;
  }
  if (written_drive_missing(written)) {
    return false;
  }
  if (::GetFileAttributesW(widened(written).c_str()) != INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  const DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

// The rename is made on a handle to the file that asks for delete access and
// shares none: while one run renames a file, another run's rename of it
// fails at its open, so of two runs at the same moment only one can rename
// (a rename by name could find the file already moved by the other and, on
// Wine, report the move onto itself as done). Replacing is never asked for,
// and a rename to another volume is refused. The look first catches the
// file itself under other letters (pic.gif for PIC.GIF), which Windows would
// rename and Wine reports as done without doing; a name taken between the
// look and the rename is still refused by the rename.
bool WindowsServices::rename(std::string_view current, std::string_view next) {
  if (current.empty() || next.empty() || names_windows_device(current) || name_taken(next)) {
    return false;
  }
  const HANDLE file = ::CreateFileW(widened(current).c_str(), DELETE | SYNCHRONIZE, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  // The new name as the file system takes it: a full path in NT form.
  wchar_t full[MAX_PATH + 1] = {};
  const DWORD length = ::GetFullPathNameW(widened(next).c_str(), MAX_PATH + 1, full, nullptr);
  bool renamed = false;
  if (length > 0 && length <= MAX_PATH) {
    const std::wstring target = std::wstring(L"\\??\\") + full;
    const std::size_t name_bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> block(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    info->ReplaceIfExists = FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(info->FileName, target.data(), name_bytes);
    renamed = ::SetFileInformationByHandle(file, FileRenameInfo, info,
                                           static_cast<DWORD>(block.size())) != 0;
  }
  ::CloseHandle(file);
  return renamed;
}

void WindowsServices::install_interrupt_handler() {
  ::SetConsoleCtrlHandler(record_interrupt, TRUE);
}

void WindowsServices::restore_interrupt_key() {
  ::SetConsoleCtrlHandler(record_interrupt, FALSE);
}

bool WindowsServices::take_interrupt_request() {
  return interrupt_requested.exchange(false);
}

void WindowsServices::end_process(std::uint8_t status) {
  ::ExitProcess(status);
}

}  // namespace queltrix
