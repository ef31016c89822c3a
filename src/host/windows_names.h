// How a Windows host hands over its command line and which names it takes
// for devices. Plain text work, without the Windows API, so that every host
// can check it.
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

// UTF-16 to UTF-8 and back; a lone surrogate becomes U+FFFD.
std::string utf8_of(std::u16string_view wide);
std::u16string utf16_of(std::string_view utf8);

// The byte a UTF-16 unit outside 0x01-0x7F stands for: its exact byte of the
// console's code page, or 0xFF where there is none. Never below 0x80.
using OemByte = unsigned char (*)(char16_t unit);

// The command text: units 0x01-0x7F as themselves, every other unit as one
// byte of 80-FF, all of the line.
std::string command_text_from(std::u16string_view text, OemByte oem_byte);

// Whether the last component of a path is a name Windows opens as a device
// whatever its extension or directory: CON, PRN, AUX, NUL, COM0-COM9,
// LPT0-LPT9, CONIN$, CONOUT$.
bool names_windows_device(std::string_view path);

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
