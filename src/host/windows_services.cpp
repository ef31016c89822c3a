#include "host/windows_services.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_reader.h"
#include "host/host_services.h"
#include "host/windows_console.h"
#include "host/windows_names.h"
#include "shared/letters.h"
#include "shared/utf8.h"

namespace queltrix {

// The values the shared description of the rename handle uses are the
// headers' own.
static_assert(WINDOWS_DELETE == DELETE && WINDOWS_SYNCHRONIZE == SYNCHRONIZE &&
              WINDOWS_FILE_READ_ATTRIBUTES == FILE_READ_ATTRIBUTES &&
              WINDOWS_FILE_SHARE_READ == FILE_SHARE_READ &&
              WINDOWS_FILE_FLAG_OPEN_REPARSE_POINT == FILE_FLAG_OPEN_REPARSE_POINT);

namespace {

// The console control handler runs on a thread of its own.
std::atomic<bool> interrupt_requested{false};
// While the program's thread waits for the list, the handler ends the wait.
std::atomic<bool> waiting_on_list{false};
HANDLE program_thread = nullptr;

BOOL WINAPI record_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;
  }
  interrupt_requested.store(true);
  // The wait may not have begun the moment the flag is seen: try again for a
  // while, until there is a read to cancel or the wait is over.
  for (int attempt = 0; attempt < 100 && waiting_on_list.load(); ++attempt) {
    if (::CancelSynchronousIo(program_thread)) {
      break;
    }
    ::Sleep(10);
  }
  return TRUE;
}

// A console read that the interrupt key ended comes back empty, possibly
// before the handler's thread has run: give it a moment to say so.
bool interrupt_arrives() {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (interrupt_requested.load()) {
      return true;
    }
    ::Sleep(10);
  }
  return false;
}

HANDLE native(Handle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}

Handle wrapped(HANDLE handle) {
  return Handle{reinterpret_cast<std::intptr_t>(handle)};
}

// Windows decides a device on the wide name it is handed: so is it decided
// here.
bool opens_a_device(const std::wstring& wide) {
  return names_windows_device({reinterpret_cast<const char16_t*>(wide.data()), wide.size()});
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

bool drive_exists(char letter) {
  const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
  return ::GetDriveTypeW(root) != DRIVE_NO_ROOT_DIR;
}

bool written_drive_missing(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' && !drive_exists(name[0]);
}

// Paths of any length: the buffer grows to what the call says it needs.
template <typename Call>
std::wstring grown_path(Call call) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = call(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) {
      return {};
    }
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length);
  }
}

std::wstring current_directory() {
  return grown_path([](DWORD room, wchar_t* into) { return ::GetCurrentDirectoryW(room, into); });
}

std::wstring from_utf8(std::string_view utf8) {
  const std::u16string wide = utf16_of(utf8);
  return {reinterpret_cast<const wchar_t*>(wide.data()), wide.size()};
}

// A name's wide form: a whole name is the UTF-8 the program holds, decoded
// without loss; an 8.3 name's bytes are ASCII by the name rules, and a list's
// paths and directories come in the console's code page, as other programs
// write them.
std::wstring path_of(std::string_view name, NameForm form) {
  if (form == NameForm::whole) {
    return from_utf8(name);
  }
  return from_console_code_page(name);
}

// The full path Windows makes of a path before it opens it: "." and ".."
// taken away, "/" as "\\", the periods and blanks at the end of its last
// component dropped. Empty when Windows makes none.
std::wstring full_path_of(const std::wstring& path) {
  return grown_path([&](DWORD room, wchar_t* into) {
    return ::GetFullPathNameW(path.c_str(), room, into, nullptr);
  });
}

// The drive of a directory's full path, 1 for A; one without a letter (a
// UNC path) counts as C.
std::uint8_t drive_of(const std::wstring& directory) {
  if (directory.size() >= 2 && directory[1] == L':') {
    const wchar_t letter = directory[0] & ~0x20;
    if (letter >= L'A' && letter <= L'Z') {
      return static_cast<std::uint8_t>(letter - L'A' + 1);
    }
  }
  return 3;
}

// Which file a handle reaches: the 128-bit file id where the volume gives one
// (ReFS ids do not fit the 64-bit index), else the file index. Every identity
// on this side comes from here, so two of them always compare alike.
std::optional<FileIdentity> identity_of_handle(HANDLE file) {
  FILE_ID_INFO id{};
  if (::GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    static_assert(sizeof id.FileId.Identifier == sizeof low + sizeof high);
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
    return FileIdentity{id.VolumeSerialNumber, low, high};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file, &info)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                      0};
}

DWORD attributes_of(HANDLE file) {
  FILE_BASIC_INFO basic{};
  return ::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)
             ? basic.FileAttributes
             : 0;
}

// The file a rename handle's name reaches, as the read reached it: the handle
// itself, or for a link (a handle opened on the link) the file it leads to.
// While the rename handle is held, shared only for reading, the link can be
// neither renamed nor given another target.
std::optional<FileIdentity> identity_behind(HANDLE rename_handle, const std::wstring& name) {
  if (!(attributes_of(rename_handle) & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return identity_of_handle(rename_handle);
  }
  const HANDLE reached = ::CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (reached == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const auto identity = identity_of_handle(reached);
  ::CloseHandle(reached);
  return identity;
}

// The names a word with * or ? in its last component matches, in name order,
// each with the word's directory in front, as Windows tools expand them. A
// word that matches nothing is left as it is.
std::vector<std::u16string> matches_of(const std::u16string& word) {
  const auto separator = word.find_last_of(u"\\/:");
  const std::u16string directory =
      separator == std::u16string::npos ? std::u16string() : word.substr(0, separator + 1);
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(reinterpret_cast<const wchar_t*>(word.c_str()), &found);
  std::vector<std::u16string> names;
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    if (name != u"." && name != u".." && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      names.push_back(directory + name);
    }
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

WindowsServices::WindowsServices(int, char**)
    : list_(::GetStdHandle(STD_INPUT_HANDLE)),
      stdout_text_(console_code_page_unit),
      stderr_text_(console_code_page_unit) {}

std::vector<std::string> WindowsServices::arguments() {
  const std::u16string_view line(reinterpret_cast<const char16_t*>(::GetCommandLineW()));
  std::vector<std::string> words;
  for (const std::u16string& word : split_command_line(line.substr(command_text_start(line)))) {
    words.push_back(utf8_of(word));
  }
  return words;
}

std::vector<std::string> WindowsServices::names_matching(const std::string& argument) {
  const std::u16string word = utf16_of(argument);
  const std::vector<std::u16string> matched =
      has_wildcards(word) ? matches_of(word) : std::vector<std::u16string>{};
  if (matched.empty()) {
    return {argument};
  }
  std::vector<std::string> names;
  for (const std::u16string& name : matched) {
    names.push_back(utf8_of(name));
  }
  return names;
}

std::string_view WindowsServices::name_separators(NameForm) {
  return "\\/";
}

std::size_t WindowsServices::component_limit() {
  return 255;
}

std::string WindowsServices::command_text() {
  const std::u16string_view line(reinterpret_cast<const char16_t*>(::GetCommandLineW()));
  return command_text_from(line.substr(command_text_start(line)), oem_byte);
}

std::size_t WindowsServices::write_stdout(const char* bytes, std::size_t count) {
  return write_to(STD_OUTPUT_HANDLE, stdout_text_, bytes, count);
}

std::uint16_t WindowsServices::open_list(std::string_view typed, NameForm form) {
  // A device's open can act, and a serial line's read never ends.
  const std::wstring path = path_of(unquoted_path(typed), form);
  if (opens_a_device(path)) {
    return OS_ACCESS_DENIED;
  }
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return windows_open_error(::GetLastError());
  }
  list_ = file;
  list_taken_ = true;
  return OS_OK;
}

// The list may come slowly (a pipe, the console): the interrupt key ends
// the wait, and a pipe its producer left non-blocking is waited on.
ReadAnswer WindowsServices::read_list(char* into, std::size_t room) {
  list_taken_ = true;
  const HANDLE list = static_cast<HANDLE>(list_);
  for (;;) {
    waiting_on_list.store(true);
    if (interrupt_requested.load()) {
      waiting_on_list.store(false);
      return {false, 0, true};
    }
    DWORD got = 0;
    const BOOL read = ::ReadFile(list, into, static_cast<DWORD>(room), &got, nullptr);
    const DWORD error = read ? ERROR_SUCCESS : ::GetLastError();
    waiting_on_list.store(false);
    if (error == ERROR_OPERATION_ABORTED || (got == 0 && is_console(list))) {
      if (interrupt_arrives()) {
        return {false, 0, true};
      }
    }
    if (error == ERROR_NO_DATA) {  // a pipe in no-wait mode, empty for now
      ::Sleep(1);
      continue;
    }
    if (read) {
      return {true, got};
    }
    // A pipe whose writer has gone has simply ended.
    return error == ERROR_BROKEN_PIPE ? ReadAnswer{true, 0} : ReadAnswer{};
  }
}

namespace {

// Wine answers 0 for the volume of a handle it was given from a Unix
// descriptor (standard output redirected by the shell): the same file id
// with an unknown volume is taken for the same file, which at worst refuses
// a list or leaves a file alone, never reads a log back or renames it.
bool same_file(const FileIdentity& a, const FileIdentity& b) {
  return a.index == b.index && a.index_high == b.index_high &&
         (a.volume == b.volume || a.volume == 0 || b.volume == 0);
}

std::optional<FileIdentity> disk_file_of(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    return std::nullopt;
  }
  return identity_of_handle(handle);
}

}  // namespace

bool WindowsServices::list_is_standard_output() {
  const auto a = disk_file_of(static_cast<HANDLE>(list_));
  const auto b = disk_file_of(::GetStdHandle(STD_OUTPUT_HANDLE));
  return a && b && same_file(*a, *b);
}

FileUse WindowsServices::use_of(const FileIdentity& file) {
  if (!stdout_file_) {
    stdout_file_ = disk_file_of(::GetStdHandle(STD_OUTPUT_HANDLE));
  }
  if (!list_file_ && list_taken_) {
    list_file_ = disk_file_of(static_cast<HANDLE>(list_));
  }
  if (*stdout_file_ && same_file(**stdout_file_, file)) {
    return FileUse::standard_output;
  }
  return list_file_ && *list_file_ && same_file(**list_file_, file) ? FileUse::list : FileUse::none;
}

bool WindowsServices::list_is_terminal() {
  return is_console(static_cast<HANDLE>(list_));
}

std::string_view WindowsServices::end_of_input_keys() {
  return "Ctrl-Z then Enter";
}

// cmd's dir writes the console's code page to a pipe or a file; a program
// without a console takes the OEM one. A console in UTF-8 leaves a list's
// bytes as they stand.
std::optional<std::uint32_t> WindowsServices::list_code_page() {
  UINT page = ::GetConsoleCP();
  if (page == 0) {
    page = ::GetOEMCP();
  }
  if (page == CP_UTF8) {
    return std::nullopt;
  }
  return page;
}

std::string WindowsServices::utf8_of_code_page(std::uint32_t page, std::string_view bytes) {
  return utf8_of_page(page, bytes);
}

std::optional<std::uint64_t> WindowsServices::list_size() {
  LARGE_INTEGER size{};
  const HANDLE list = static_cast<HANDLE>(list_);
  if (::GetFileType(list) != FILE_TYPE_DISK || !::GetFileSizeEx(list, &size)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

// A batch runs in each directory as its current directory. Windows holds the
// current directory open without delete sharing, so while the runs of a
// directory go on it cannot be renamed, removed or replaced: names are not
// looked up through another directory of the same path. Relative paths start
// from the directory the program started in.
std::uint16_t WindowsServices::enter_directory(std::string_view path, NameForm) {
  if (!::SetCurrentDirectoryW(start_directory().c_str())) {
    return windows_open_error(::GetLastError());
  }
  if (path.empty()) {
    return OS_OK;
  }
  // A directory comes from a list or the arguments, which the program holds
  // in UTF-8 (the list reader decodes a list of a code page), in either form.
  // Bytes that are not UTF-8 name no directory: decoded leniently, a too-long
  // form such as C0 AF would become a separator.
  if (!is_utf8(path, false)) {
    return OS_PATH_NOT_FOUND;
  }
  if (!::SetCurrentDirectoryW(from_utf8(path).c_str())) {
    const DWORD error = ::GetLastError();
    ::SetCurrentDirectoryW(start_.c_str());
    return error == ERROR_DIRECTORY || error == ERROR_FILE_NOT_FOUND || error == ERROR_INVALID_NAME
               ? std::uint16_t{OS_PATH_NOT_FOUND}
               : windows_open_error(error);
  }
  return OS_OK;
}

// Asked first on the batch's own thread, before it enters a directory.
const std::wstring& WindowsServices::start_directory() {
  if (start_.empty()) {
    start_ = current_directory();
  }
  return start_;
}

// Paths in "\\?\" form reach 32,767 characters.
std::size_t WindowsServices::path_limit() {
  return 32767;
}

std::optional<FileIdentity> WindowsServices::directory_identity() {
  const HANDLE directory = ::CreateFileW(
      L".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (directory == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  const auto identity = identity_of_handle(directory);
  ::CloseHandle(directory);
  return identity;
}

// Names have no case: A-Z and a-z are one letter (the names the rules take
// are ASCII).
std::string WindowsServices::name_key(std::string_view own_name, NameForm form) {
  if (form == NameForm::whole) {
    // Whole names compare as the file system compares them: upper-cased by
    // the system's table, beyond ASCII too.
    const std::wstring wide = path_of(own_name, form);
    std::wstring upper(wide.size(), L'\0');
    const int mapped = wide.empty()
                           ? 0
                           : ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                             static_cast<int>(wide.size()), upper.data(),
                                             static_cast<int>(upper.size()), nullptr, nullptr, 0);
    const std::wstring& key = mapped == static_cast<int>(wide.size()) ? upper : wide;
    return utf8_of({reinterpret_cast<const char16_t*>(key.data()), key.size()});
  }
  std::string key(own_name);
  for (char& c : key) {
    c = upper_case(c);
  }
  return key;
}

bool WindowsServices::takes_whole_name(std::string_view name) {
  return windows_takes_whole_name(name);
}

bool WindowsServices::stderr_is_terminal() {
  return is_console(::GetStdHandle(STD_ERROR_HANDLE));
}

std::size_t WindowsServices::stderr_width() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info)) {
    return 80;
  }
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? static_cast<std::size_t>(width) : 80;
}

// A process has one console: two console handles show the same one.
bool WindowsServices::stdout_on_stderr_terminal() {
  return is_console(::GetStdHandle(STD_OUTPUT_HANDLE)) &&
         is_console(::GetStdHandle(STD_ERROR_HANDLE));
}

void WindowsServices::write_stderr(const char* bytes, std::size_t count) {
  write_to(STD_ERROR_HANDLE, stderr_text_, bytes, count);
}

std::uint64_t WindowsServices::clock_ms() {
  return ::GetTickCount64();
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
  return drive_of(current_directory());
}

namespace {

// The name the open hands to Windows, in its wide form.
std::wstring opened_name(const OpenName& name) {
  return name.form == NameForm::whole ? path_of(name.typed_form, name.form)
                                      : widened(windows_open_text(name));
}

// What the open answers without asking Windows for the file, OS_OK when it
// asks.
std::uint16_t refused_before_open(const OpenName& name, const std::wstring& opened) {
  const bool whole = name.form == NameForm::whole;
  // Windows has no pass-through device: "PI:x" can only reach stream x of a
  // file PI (Wine takes ":" as a name character, so only the rule is tested).
  if (name.as_it_stands) {
    return reaches_a_stream(name.typed_form) ? OS_ACCESS_DENIED : OS_OK;
  }
  // NUL.TXT, COM1 .DAT, DIR\CON: Windows would open the device.
  if (opens_a_device(opened)) {
    return OS_ACCESS_DENIED;
  }
  // "AB:S.DAT" would open stream S.DAT of file AB: not the file it names.
  if (reaches_a_stream(whole ? name.typed_form : windows_open_text(name))) {
    return OS_ACCESS_DENIED;
  }
  // No file's name holds "*" or "?": a pattern that matched nothing (and
  // was kept as typed) names no file, where Windows would answer that the
  // name is not valid.
  if (whole && has_wildcards(utf16_of(name.typed_form))) {
    return OS_FILE_NOT_FOUND;
  }
  // Windows answers 3 here, Wine 2: ask the drive first.
  if (name.drive_written && !drive_exists(name.typed_form[0])) {
    return OS_PATH_NOT_FOUND;
  }
  return OS_OK;
}

// Read-only, deny-write: a file another program holds open for writing is
// a sharing violation. Others may still rename the file while it is read
// here (its handle stays good), so that of two runs on one file at the
// same moment one renames it, instead of each refusing the other.
OpenAnswer open_for_reading(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return open_refused(windows_open_error(::GetLastError()));
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return open_refused(OS_ACCESS_DENIED);
  }
  const auto identity = identity_of_handle(file);
  if (!identity) {
    ::CloseHandle(file);
    return open_refused(OS_GENERAL_FAILURE);
  }
  // One request for the size in place of the capture's two seeks.
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) {
    return {wrapped(file), OS_OK, *identity, std::nullopt};
  }
  return {wrapped(file), OS_OK, *identity, static_cast<std::uint64_t>(size.QuadPart)};
}

SeekAnswer seek_handle_to_end(Handle handle) {
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(native(handle), LARGE_INTEGER{}, &position, FILE_END)) {
    return {};
  }
  return {true, static_cast<std::uint64_t>(position.QuadPart)};
}

SeekAnswer seek_handle_to_start(Handle handle) {
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(native(handle), LARGE_INTEGER{}, &position, FILE_BEGIN) ||
      position.QuadPart != 0) {
    return {};
  }
  return {true, 0};
}

ReadAnswer read_handle(Handle handle, unsigned char* into, std::size_t room) {
  DWORD got = 0;
  if (!::ReadFile(native(handle), into, static_cast<DWORD>(room), &got, nullptr)) {
    return {};
  }
  return {true, got};
}

// The offset goes in the request itself; on a handle opened for ordinary
// reads the file's position moves past what was read, which nothing after
// this read relies on.
ReadAnswer read_handle_at(Handle handle, std::uint64_t offset, unsigned char* into,
                          std::size_t room) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!::ReadFile(native(handle), into, static_cast<DWORD>(room), &got, &at)) {
    // Reading from the end of the file on is an empty read, not a failure.
    return ::GetLastError() == ERROR_HANDLE_EOF ? ReadAnswer{true, 0} : ReadAnswer{};
  }
  return {true, got};
}

bool close_handle(Handle handle) {
  return ::CloseHandle(native(handle)) != 0;
}

}  // namespace

OpenAnswer WindowsServices::open_file(const OpenName& name) {
  const std::wstring opened = opened_name(name);
  if (const std::uint16_t refused = refused_before_open(name, opened); refused != OS_OK) {
    return open_refused(refused);
  }
  return open_for_reading(opened);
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
  return seek_handle_to_end(handle);
}

SeekAnswer WindowsServices::seek_to_start(Handle handle) {
  return seek_handle_to_start(handle);
}

ReadAnswer WindowsServices::read(Handle handle, unsigned char* into, std::size_t room) {
  return read_handle(handle, into, room);
}

ReadAnswer WindowsServices::read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                                    std::size_t room) {
  return read_handle_at(handle, offset, into, room);
}

bool WindowsServices::close(Handle handle) {
  return close_handle(handle);
}

// Windows links (reparse points) are rare among the files a batch is given
// and are not followed here: a dry run goes by the disk for them.
std::vector<OsServices::LinkStep> WindowsServices::links_followed(std::string_view, NameForm) {
  return {};
}

std::optional<FileIdentity> WindowsServices::identity_of(std::string_view written, NameForm form) {
  const std::wstring wide = path_of(written, form);
  if (written.empty() || opens_a_device(wide) || written_drive_missing(written)) {
    return std::nullopt;
  }
  // Only attributes asked for: this only looks at which file the name reaches.
  const HANDLE file = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::optional<FileIdentity> identity;
  if (::GetFileType(file) == FILE_TYPE_DISK && !(attributes_of(file) & FILE_ATTRIBUTE_DIRECTORY)) {
    identity = identity_of_handle(file);
  }
  ::CloseHandle(file);
  return identity;
}

bool WindowsServices::name_taken(std::string_view written, NameForm form) {
  const std::wstring wide = path_of(written, form);
  if (written.empty() || opens_a_device(wide)) {
    return true;
  }
  if (written_drive_missing(written)) {
    return false;
  }
  if (::GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  const DWORD error = ::GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

namespace {

// The rename handle asks for delete access and shares only reading: while one
// run renames a file, another run's rename of it fails at this open, so of
// two runs at the same moment only one can rename (a rename by name could
// find the file already moved by the other and, on Wine, report the move onto
// itself as done). A link given as the file is itself renamed, as on POSIX:
// the file it reaches stays where it is (Wine shows no Windows links, so this
// is not tested there).
HANDLE open_rename_handle(const std::wstring& current) {
  return ::CreateFileW(current.c_str(), RENAME_HANDLE.access, RENAME_HANDLE.share, nullptr,
                       OPEN_EXISTING, RENAME_HANDLE.flags, nullptr);
}

// The file read is checked on the rename handle itself, so a file swapped in
// under the name since the read is never the one renamed.
bool holds_file_read(HANDLE file, const std::wstring& current,
                     const std::optional<FileIdentity>& file_read) {
  return !file_read || identity_behind(file, current) == file_read;
}

// The new name as the file system takes it: a full path in NT form, of any
// length, a share's too. Empty when it has no full path.
std::wstring nt_form_of(const std::wstring& next) {
  const std::wstring full = full_path_of(next);
  if (full.empty()) {
    return {};
  }
  const std::u16string nt_form =
      nt_rename_target({reinterpret_cast<const char16_t*>(full.data()), full.size()});
  return {reinterpret_cast<const wchar_t*>(nt_form.data()), nt_form.size()};
}

// Replacing is never asked for, and a rename to another volume is refused.
bool rename_handle_to(HANDLE file, const std::wstring& target) {
  const std::size_t name_bytes = target.size() * sizeof(wchar_t);
  std::vector<unsigned char> block(sizeof(FILE_RENAME_INFO) + name_bytes);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, target.data(), name_bytes);
  return ::SetFileInformationByHandle(file, FileRenameInfo, info,
                                      static_cast<DWORD>(block.size())) != 0;
}

}  // namespace

// The look first catches the file itself under other letters (pic.gif for
// PIC.GIF), which Windows would rename and Wine reports as done without
// doing; a name taken between the look and the rename is still refused by
// the rename.
bool WindowsServices::rename(std::string_view current, std::string_view next, NameForm form,
                             const std::optional<FileIdentity>& file_read) {
  const std::wstring wide_current = path_of(current, form);
  if (current.empty() || next.empty() || opens_a_device(wide_current) || name_taken(next, form)) {
    return false;
  }
  const HANDLE file = open_rename_handle(wide_current);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  bool renamed = false;
  if (holds_file_read(file, wide_current, file_read)) {
    const std::wstring target = nt_form_of(path_of(next, form));
    renamed = !target.empty() && rename_handle_to(file, target);
  }
  ::CloseHandle(file);
  return renamed;
}

namespace {

// A reader of the batch's read-ahead. The batch's own thread enters each
// directory as the process's current directory, which every thread's
// relative names go by: a reader opens one full path instead, made as
// entering the directory and opening the name in it would make it (the
// directory from the one the program started in, then the name in it), and
// never asks for the current directory. While a directory's runs go on the
// batch holds it as its current directory, so it cannot be renamed; one
// renamed before the batch enters it sends the reader to what its path names
// then, and the check of the file read (on the rename handle, or in a dry
// run the look at the name) tells a file that is not the one the name
// reaches in the directory entered.
class WindowsReader final : public FileReader {
 public:
  WindowsReader(OsServices& host, std::wstring start)
      : FileReader(host), start_(std::move(start)), drive_(drive_of(start_)) {}

  void read_in(std::string_view directory, NameForm) override {
    directory_ = full_directory(directory);
  }
  std::uint8_t current_drive() override { return drive_; }
  OpenAnswer open_file(const OpenName& name) override {
    const std::wstring opened = opened_name(name);
    if (const std::uint16_t refused = refused_before_open(name, opened); refused != OS_OK) {
      return open_refused(refused);
    }
    const std::wstring path = full_path(name, opened);
    if (path.empty()) {
      left_to_the_batch = true;
      return open_refused(OS_ACCESS_DENIED);
    }
    return open_for_reading(path);
  }
  void raise_handle_limit(unsigned) override {}
  SeekAnswer seek_to_end(Handle handle) override { return seek_handle_to_end(handle); }
  SeekAnswer seek_to_start(Handle handle) override { return seek_handle_to_start(handle); }
  ReadAnswer read(Handle handle, unsigned char* into, std::size_t room) override {
    return read_handle(handle, into, room);
  }
  ReadAnswer read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                     std::size_t room) override {
    return read_handle_at(handle, offset, into, room);
  }
  bool close(Handle handle) override { return close_handle(handle); }

 private:
  // The full path entering the directory makes of it: a directory relative
  // to the one the program started in, its bytes UTF-8 (entering takes no
  // others). Empty for any other (a drive, a root, a share), which the
  // batch's own thread enters and reads in itself.
  std::wstring full_directory(std::string_view directory) const {
    if (start_.empty()) {
      return {};
    }
    if (directory.empty()) {
      return start_;
    }
    if (!is_utf8(directory, false) || directory.front() == '\\' || directory.front() == '/' ||
        directory.find(':') != std::string_view::npos) {
      return {};
    }
    return full_path_of(joined(start_, from_utf8(directory)));
  }

  // The full path the open of a plain name in the directory reaches; empty
  // where the batch's own thread opens it in order: a pass-through name, a
  // drive written, a name with a path of its own, and a path past MAX_PATH
  // (Windows refuses a relative name whose full path passes it unless the
  // program takes long paths; Wine opens it).
  std::wstring full_path(const OpenName& name, const std::wstring& opened) const {
    if (directory_.empty() || name.as_it_stands || name.drive_written || opened.empty() ||
        opened.find_first_of(L"\\/:") != std::wstring::npos) {
      return {};
    }
    std::wstring path = full_path_of(joined(directory_, opened));
    return path.size() < MAX_PATH ? path : std::wstring();
  }

  static std::wstring joined(const std::wstring& directory, const std::wstring& name) {
    const bool separated = directory.back() == L'\\' || directory.back() == L'/';
    return directory + (separated ? L"" : L"\\") + name;
  }

  std::wstring start_;      // the directory the program started in, in full
  std::uint8_t drive_;      // its drive, which every directory read in is on
  std::wstring directory_;  // in full; empty: read in order
};

}  // namespace

ReadAheadPlan WindowsServices::read_ahead_plan() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  const unsigned cores = ::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)
                             ? static_cast<unsigned>(std::popcount(process))
                             : 1;
  return read_ahead_plan_for_cores(cores);
}

// Asked on the batch's own thread: the directory the program started in is
// the current one until the batch enters another.
std::unique_ptr<FileReader> WindowsServices::file_reader() {
  return std::unique_ptr<FileReader>(new (std::nothrow) WindowsReader(*this, start_directory()));
}

void WindowsServices::install_interrupt_handler() {
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                    &program_thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
  ::SetConsoleCtrlHandler(record_interrupt, TRUE);
}

void WindowsServices::restore_interrupt_key() {
  ::SetConsoleCtrlHandler(record_interrupt, FALSE);
}

bool WindowsServices::take_interrupt_request() {
  return interrupt_requested.exchange(false);
}

// A character cut at the end of the last write is shown as its bytes.
void WindowsServices::end_process(std::uint8_t status) {
  write_rest(STD_OUTPUT_HANDLE, stdout_text_);
  write_rest(STD_ERROR_HANDLE, stderr_text_);
  ::ExitProcess(status);
}

std::unique_ptr<OsServices> make_host_services(int argc, char** argv) {
  return std::make_unique<WindowsServices>(argc, argv);
}

}  // namespace queltrix
