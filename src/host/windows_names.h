// How a Windows host hands over its command line, which names it takes for
// devices, and the wide text its console is handed. Plain text work, without
// the Windows API, so that every host can check it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/os_services.h"

namespace queltrix {

// Where the text after the program's name begins in a raw command line, read
// the way the C runtime reads the program's name: a quoted token up to its
// closing quote, else up to the first blank or tab.
std::size_t command_text_start(std::u16string_view line);

// The words of the text after the program's name, as CommandLineToArgvW
// splits them: blanks and tabs separate words outside quotes; 2n backslashes
// before a quote are n backslashes and the quote opens or closes a quoted
// part, 2n+1 are n and a quote of the word; "" inside quotes is a quote.
std::vector<std::u16string> split_command_line(std::u16string_view text);

// Whether a word's last component holds * or ?, which Windows tools expand.
bool has_wildcards(std::u16string_view word);

// UTF-16 to UTF-8 and back. A lone surrogate keeps its three-byte form,
// which is not UTF-8 (so the name rules refuse it) and comes back as the same
// unit: nothing is turned into U+FFFD and used as a name.
std::string utf8_of(std::u16string_view wide);
std::u16string utf16_of(std::string_view utf8);

// Whether Windows opens a whole name (UTF-8) as the file it names. Windows
// holds names in UTF-16, so bytes that are not UTF-8 name no file; and it
// drops the periods and blanks at the end of a component before it looks, so
// "a." would open the file "a" and the new name would be built from a name the
// file does not have. Such names are refused rather than passed in the "\\?\"
// form, which Windows does not change: in that form every path would mean
// something else, and Windows tools could not handle those files either.
bool windows_takes_whole_name(std::string_view name);

// The byte a UTF-16 unit outside 0x01-0x7F stands for: its exact byte of the
// console's code page, or 0xFF where there is none. Never below 0x80.
using OemByte = unsigned char (*)(char16_t unit);

// The UTF-16 unit the console's code page shows for one byte.
using CodePageUnit = char16_t (*)(unsigned char byte);

// Bytes written to a console, as the wide text the console is handed: UTF-8
// decoded, a sequence cut at the end of one write held until the next write
// brings its rest, and a byte that is not part of a UTF-8 sequence shown as
// the console's code page shows it (a name of a list in that code page).
class ConsoleText {
 public:
  explicit ConsoleText(CodePageUnit unit_of) : unit_of_(unit_of) {}
  // What can be shown of the bytes now, after what was held.
  std::u16string wide_of(std::string_view bytes);
  // At the end: the bytes still held, in the code page.
  std::u16string rest();

 private:
  CodePageUnit unit_of_;
  std::string held_;  // the start of a cut sequence, at most 3 bytes
};

// The command text: units 0x01-0x7F as themselves, every other unit as one
// byte of 80-FF, all of the line.
std::string command_text_from(std::u16string_view text, OemByte oem_byte);

// Whether Windows would open a path (as handed to it) as a device, decided
// the way Windows decides it, whatever the extension or directory: in the
// last component, the part before the first period, with the blanks before
// that period dropped, is CON, PRN, AUX, NUL, COM or LPT with a digit 0-9 or
// a superscript 1, 2 or 3, CONIN$ or CONOUT$, letters in any case. A colon
// also ends that part and starts one, each checked ("NUL:.TXT", "C:CON"). Any
// path under "\\.\", "\\?\" or "\??\" but a share's is in the devices'
// own namespace ("\\.\PhysicalDrive0") and counts as a device too.
bool names_windows_device(std::u16string_view path);

// The path of a batch's list as typed: one pair of quotes around it, which no
// Windows name can hold, is dropped.
std::string_view unquoted_path(std::string_view typed);

// The code the open reports for a Windows error code: the codes of the error
// table are Windows's own and pass through; any other is a general failure.
std::uint16_t windows_open_error(std::uint32_t code);

// The name the open hands to Windows: the path relative to the current
// directory when no drive was written, else the name with its drive.
std::string windows_open_text(const OpenName& name);

// Whether a path would reach an alternate data stream of a file rather than
// the file: a ":" anywhere but right after a drive letter at its start.
bool reaches_a_stream(std::string_view path);

// The new name of a handle rename in NT form, from its full path: a drive
// path "C:\D\N" as "\??\C:\D\N", a share "\\S\H\N" as
// "\??\UNC\S\H\N", and a path already in "\\?\" form kept as it is.
std::u16string nt_rename_target(std::u16string_view full_path);

// How the rename handle is opened, in the values of the Windows headers:
// delete access, shared only for reading, and on the entry that was named
// even when it is a link (so the link moves, as on POSIX, not the file it
// leads to).
struct HandleRequest {
  std::uint32_t access;
  std::uint32_t share;
  std::uint32_t flags;
};
inline constexpr std::uint32_t WINDOWS_DELETE = 0x00010000;
inline constexpr std::uint32_t WINDOWS_SYNCHRONIZE = 0x00100000;
inline constexpr std::uint32_t WINDOWS_FILE_READ_ATTRIBUTES = 0x0080;
inline constexpr std::uint32_t WINDOWS_FILE_SHARE_READ = 0x1;
inline constexpr std::uint32_t WINDOWS_FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
inline constexpr HandleRequest RENAME_HANDLE = {
    WINDOWS_DELETE | WINDOWS_SYNCHRONIZE | WINDOWS_FILE_READ_ATTRIBUTES, WINDOWS_FILE_SHARE_READ,
    WINDOWS_FILE_FLAG_OPEN_REPARSE_POINT};
static_assert((RENAME_HANDLE.flags & WINDOWS_FILE_FLAG_OPEN_REPARSE_POINT) != 0 &&
                  (RENAME_HANDLE.access & WINDOWS_DELETE) != 0 &&
                  RENAME_HANDLE.share == WINDOWS_FILE_SHARE_READ,
              "the rename handle is the named entry, a link included, with delete access, "
              "shared only for reading");

}  // namespace queltrix
