#include "host/windows_console.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "shared/utf8.h"

namespace queltrix {
namespace {

// In pieces the console takes at once, never between the two halves of a
// surrogate pair. Answers whether all of it went out.
bool write_console(HANDLE console, std::u16string_view wide) {
  constexpr std::size_t PIECE = 8192;
  while (!wide.empty()) {
    std::size_t piece = std::min(wide.size(), PIECE);
    if (piece < wide.size() && is_high_surrogate(wide[piece - 1])) {
      --piece;
    }
    DWORD written = 0;
    if (!::WriteConsoleW(console, wide.data(), static_cast<DWORD>(piece), &written, nullptr) ||
        written == 0) {
      return false;
    }
    wide.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool is_console(void* handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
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

// A byte that is not UTF-8 shows as the console's output code page shows it.
char16_t console_code_page_unit(unsigned char byte) {
  const char narrow = static_cast<char>(byte);
  wchar_t wide = 0;
  if (::MultiByteToWideChar(::GetConsoleOutputCP(), 0, &narrow, 1, &wide, 1) != 1) {
    return u'\uFFFD';
  }
  return static_cast<char16_t>(wide);
}

// A console shows wide text: the program's UTF-8 goes to it through
// WriteConsoleW, so that a name shows as it is named, whatever the console's
// code page. Redirected, the bytes go out as they are: no text-mode
// translation, so a line end stays CR LF, and a log holds the UTF-8 written.
// Wine's console on a Unix terminal hands the wide text on in the terminal's
// own encoding and redraws its screen with cursor controls, so the bytes a
// Unix terminal receives are not the program's; Windows's console shows the
// characters.
std::size_t write_to(unsigned long which, ConsoleText& text, const char* bytes, std::size_t count) {
  const HANDLE stream = ::GetStdHandle(which);
  if (is_console(stream)) {
    return write_console(stream, text.wide_of({bytes, count})) ? count : 0;
  }
  DWORD written = 0;
  if (!::WriteFile(stream, bytes, static_cast<DWORD>(count), &written, nullptr)) {
    return 0;
  }
  return written;
}

void write_rest(unsigned long which, ConsoleText& text) {
  const std::u16string rest = text.rest();
  if (!rest.empty()) {
    write_console(::GetStdHandle(which), rest);
  }
}

// A list's bytes of a code page as UTF-8; a name with a byte the page
// cannot decode gets U+FFFD for each byte outside ASCII, never a guess.
std::string utf8_of_page(unsigned page, std::string_view bytes) {
  if (bytes.empty()) {
    return {};
  }
  const int size = static_cast<int>(bytes.size());
  const int count =
      ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (count <= 0) {
    std::string kept;
    for (const char byte : bytes) {
      kept += static_cast<unsigned char>(byte) < 0x80 ? std::string(1, byte) : "\xEF\xBF\xBD";
    }
    return kept;
  }
  std::u16string wide(static_cast<std::size_t>(count), u'\0');
  ::MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes.data(), size,
                        reinterpret_cast<wchar_t*>(wide.data()), count);
  return utf8_of(wide);
}

// The command text holds the OEM code page's bytes (the list's path among
// them): its paths are decoded from that page.
std::wstring from_console_code_page(std::string_view bytes) {
  if (bytes.empty()) {
    return {};
  }
  const int count =
      ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  ::MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                        count);
  return wide;
}

}  // namespace queltrix
