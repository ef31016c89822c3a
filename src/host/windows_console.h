// The Windows console and code pages: bytes written to standard output or
// error, shown at a console as wide text, and text in a code page turned
// into the program's UTF-8 or into wide text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/windows_names.h"

namespace queltrix {

// Whether a handle is a console's.
bool is_console(void* handle);

// The byte of the OEM code page for a UTF-16 unit, never a best fit: 0xFF
// where the page has no exact byte.
unsigned char oem_byte(char16_t unit);

// The unit the console's output code page shows for a byte.
char16_t console_code_page_unit(unsigned char byte);

// Writes bytes to standard output or error (`which` is STD_OUTPUT_HANDLE or
// STD_ERROR_HANDLE): to a console as wide text, else as they are. Answers how
// many bytes went out.
std::size_t write_to(unsigned long which, ConsoleText& text, const char* bytes, std::size_t count);

// At the end of the run: what the text still holds of a character the last
// write cut, as its bytes.
void write_rest(unsigned long which, ConsoleText& text);

// A list's bytes of a code page as UTF-8.
std::string utf8_of_page(unsigned page, std::string_view bytes);

// Bytes of the OEM code page, the command text's, as wide text.
std::wstring from_console_code_page(std::string_view bytes);

}  // namespace queltrix
