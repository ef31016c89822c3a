/*
 * Works out what Windows names, command lines and console bytes mean, on strings alone: the code
 * page enters only through functions handed in. A command line is first measured past the
 * program's name, then cut into words, and a word or path can be tested for wildcards, devices,
 * streams and dropped endings. Conversions between UTF-8 and UTF-16 keep lone surrogates. The one
 * state kept between calls is the held bytes of ConsoleText: wide_of stores a cut character there,
 * the next wide_of joins it to its input, and rest empties it at the end.
 */
#include "host/windows_names.h"

#include <algorithm>
#include <array>
#include <utility>

#include "shared/letters.h"
#include "shared/utf8.h"

namespace queltrix {
namespace {

constexpr char16_t QUOTE = u'"';

bool separates_words(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

bool is_path_separator(char16_t unit) {
  return unit == u'\\' || unit == u'/';
}

// "\\.\" and "\\?\" hand the rest to the devices' namespace, and so does
// "\??\" itself; only a share ("\\?\UNC\") is a path there.
bool in_device_namespace(std::u16string_view path) {
  if (path.size() < 4 || !is_path_separator(path[3])) {
    return false;
  }
  const bool win32_device = is_path_separator(path[0]) && is_path_separator(path[1]) &&
                            (path[2] == u'.' || path[2] == u'?');
  const bool nt_prefix = is_path_separator(path[0]) && path[1] == u'?' && path[2] == u'?';
  if (!win32_device && !nt_prefix) {
    return false;
  }
  const std::u16string_view rest = path.substr(4);
  // Setting bit 0x20 folds the case of an ASCII letter: U (0x55) becomes u (0x75).
  const bool share = rest.size() >= 4 && (rest[0] | 0x20) == u'u' && (rest[1] | 0x20) == u'n' &&
                     (rest[2] | 0x20) == u'c' && is_path_separator(rest[3]);
  return !share;
}

// A part of a last component names a device: ASCII letters in any case, and
// the superscript digits, which Windows counts as digits there.
bool is_device_part(std::u16string_view part) {
  std::string ascii;
  for (char16_t unit : part) {
    if (unit == u'\u00B9') {
      unit = u'1';
    } else if (unit == u'\u00B2') {
      unit = u'2';
    } else if (unit == u'\u00B3') {
      unit = u'3';
    }
    // Leaving here keeps the narrowing below exact: without it a unit such as U+0143 would be cut
    // to the byte of 'C'.
    if (unit > 0x7F) {
      return false;
    }
    ascii += static_cast<char>(unit);
  }
  static constexpr std::array<std::string_view, 6> NAMED = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};
  if (std::any_of(NAMED.begin(), NAMED.end(),
                  [&](std::string_view n) { return same_letters(n, ascii); })) {
    return true;
  }
  // Exactly one digit must follow, so "COM1" is a device and "COM10" is not. The size is tested
  // first because ascii[3] is read last.
  return ascii.size() == 4 &&
         (starts_with_letters(ascii, "COM") || starts_with_letters(ascii, "LPT")) &&
         is_digit(ascii[3]);
}

bool ends_a_component_as_windows_drops(char c) {
  return c == '.' || c == ' ';
}

}  // namespace

// Answers the index just past the program's name, leaving any blank after it in the text. A
// backslash does not escape a quote here: for "C:\a b\p.exe" in its quotes the answer is 14. An
// unclosed quote takes the whole line.
std::size_t command_text_start(std::u16string_view line) {
  std::size_t p = 0;
  if (!line.empty() && line.front() == QUOTE) {
    const auto closing = line.find(QUOTE, 1);
    return closing == std::u16string_view::npos ? line.size() : closing + 1;
  }
  while (p < line.size() && !separates_words(line[p])) {
    ++p;
  }
  return p;
}

std::vector<std::u16string> split_command_line(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::size_t p = 0;
  for (;;) {
    while (p < text.size() && separates_words(text[p])) {
      ++p;
    }
    if (p >= text.size()) {
      return words;
    }
    std::u16string word;
    bool quoted = false;
    // A word is kept once begun, so a bare pair of quotes gives an empty word, and an unclosed
    // quote runs to the end of the text.
    while (p < text.size() && (quoted || !separates_words(text[p]))) {
      std::size_t backslashes = 0;
      while (p < text.size() && text[p] == u'\\') {
        ++backslashes;
        ++p;
      }
      if (p < text.size() && text[p] == QUOTE) {
        // Backslashes count as escapes only before a quote: each two give one, and an odd one left
        // makes the quote literal. Three and a quote give one backslash and a quote; two and a
        // quote give one backslash and open or close quoting.
        word.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
          word += QUOTE;
        } else if (quoted && p + 1 < text.size() && text[p + 1] == QUOTE) {
          word += QUOTE;  // "" inside quotes
          ++p;
        } else {
          quoted = !quoted;
        }
        ++p;
      } else {
        word.append(backslashes, u'\\');
        if (p < text.size() && (quoted || !separates_words(text[p]))) {
          word += text[p++];
        }
      }
    }
    words.push_back(std::move(word));
  }
}

bool has_wildcards(std::u16string_view word) {
  // Only the last component counts, and a colon ends a drive: "C:*.txt" has wildcards, "a*\b" has
  // none.
  const auto separator = word.find_last_of(u"\\/:");
  const std::u16string_view last =
      separator == std::u16string_view::npos ? word : word.substr(separator + 1);
  return last.find_first_of(u"*?") != std::u16string_view::npos;
}

std::string utf8_of(std::u16string_view wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t code = wide[i];
    if (is_high_surrogate(code) && i + 1 < wide.size() && is_low_surrogate(wide[i + 1])) {
      code = code_point_of(code, wide[++i]);
    }
    append_utf8(out, code);  // a lone surrogate in its three-byte form
  }
  return out;
}

// Laxer than the well-formed table, so that what utf8_of writes comes back:
// a lead with all its continuation bytes is decoded even where it stands for
// no character (a lone surrogate's three bytes among them); any other byte
// that begins nothing is U+FFFD.
std::u16string utf16_of(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const Utf8Char c = utf8_char_at(utf8, i);
    if (c.form == Utf8Form::complete || c.form == Utf8Form::unfit) {
      append_utf16(out, c.code);
      i += c.length;
    } else {
      // One byte is passed at a time, so a character cut after two bytes gives two U+FFFD.
      out += u'\uFFFD';
      ++i;
    }
  }
  return out;
}

std::u16string ConsoleText::wide_of(std::string_view bytes) {
  // The held bytes go in front and are cleared in the same step, so they are used once. E2 82 in
  // one write and AC in the next come out as one U+20AC.
  const std::string text = std::exchange(held_, {}) + std::string(bytes);
  std::u16string wide;
  wide.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = utf8_char_at(text, i);
    if (c.form == Utf8Form::complete) {
      append_utf16(wide, c.code);
      i += c.length;
    } else if (c.form == Utf8Form::cut) {
      held_ = text.substr(i);  // its rest may come with the next write
      break;
    } else {
      wide += unit_of_(static_cast<unsigned char>(text[i]));
      ++i;
    }
  }
  return wide;
}

// Nothing more will complete the held bytes, so each is shown by itself. They are cleared as well,
// and a second call gives an empty text.
std::u16string ConsoleText::rest() {
  std::u16string wide;
  for (const char byte : std::exchange(held_, {})) {
    wide += unit_of_(static_cast<unsigned char>(byte));
  }
  return wide;
}

std::string command_text_from(std::u16string_view text, OemByte oem_byte) {
  std::string bytes;
  for (const char16_t unit : text) {
    if (unit >= 0x01 && unit <= 0x7F) {
      bytes += static_cast<char>(unit);
    } else {
      const unsigned char byte = oem_byte(unit);
      // A unit outside 0x01 to 0x7F must not turn into an ASCII character of the command, so an
      // answer below 0x80 is replaced by 0xFF, the byte oem_byte also gives for no match.
      bytes += static_cast<char>(byte < 0x80 ? 0xFF : byte);
    }
  }
  return bytes;
}

bool windows_takes_whole_name(std::string_view name) {
  if (!is_utf8(name, false)) {
    return false;
  }
  for (std::size_t start = 0; start <= name.size();) {
    const auto end = std::min(name.find_first_of("\\/", start), name.size());
    const std::string_view component = name.substr(start, end - start);
    // "." and ".." end in a period but are directories, so they pass; "a.\b" and "..." do not.
    if (!component.empty() && component != "." && component != ".." &&
        ends_a_component_as_windows_drops(component.back())) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

bool names_windows_device(std::u16string_view path) {
  if (in_device_namespace(path)) {
    return true;
  }
  const auto separator = std::find_if(path.rbegin(), path.rend(), is_path_separator);
  // The distance from the separator to rend is the index after it, or 0 without a separator, which
  // keeps the whole path.
  std::u16string_view last = path.substr(static_cast<std::size_t>(path.rend() - separator));
  // Each part between colons, up to its first period, without the blanks
  // before that period: "COM1 .DAT" is COM1, and so is "COM1 ".
  for (;;) {
    const auto colon = last.find(u':');
    // The nearer of period and colon ends the part. "C:NUL.txt" is tested as "C", then as "NUL",
    // and so names a device.
    std::u16string_view part = last.substr(0, std::min(last.find(u'.'), colon));
    while (!part.empty() && part.back() == u' ') {
      part.remove_suffix(1);
    }
    if (is_device_part(part)) {
      return true;
    }
    if (colon == std::u16string_view::npos) {
      return false;
    }
    last.remove_prefix(colon + 1);
  }
}

std::string_view unquoted_path(std::string_view typed) {
  // Two characters are required so that a lone quote is not taken for both ends. The result is a
  // view into the caller's text and must not outlive it.
  if (typed.size() >= 2 && typed.front() == '"' && typed.back() == '"') {
    return typed.substr(1, typed.size() - 2);
  }
  return typed;
}

std::uint16_t windows_open_error(std::uint32_t code) {
  switch (code) {
    case OS_FILE_NOT_FOUND:
    case OS_PATH_NOT_FOUND:
    case OS_TOO_MANY_OPEN_FILES:
    case OS_ACCESS_DENIED:
    case OS_WRITE_PROTECTED:
    case OS_DRIVE_NOT_READY:
    case OS_SHARING_VIOLATION:
    case OS_CANNOT_MAKE_ENTRY:
    case OS_CRITICAL_ERROR_FAIL:
    case OS_OPEN_FAILED:
    case OS_INVALID_HANDLE:
    case OS_NAME_TOO_LONG:
      return static_cast<std::uint16_t>(code);
    default:
      return OS_GENERAL_FAILURE;
  }
}

std::string windows_open_text(const OpenName& name) {
  if (name.as_it_stands || name.drive_written) {
    return name.typed_form;
  }
  // The first two characters are dropped, so the form must hold at least two: substr throws on a
  // shorter one.
  return name.typed_form.substr(2);
}

bool reaches_a_stream(std::string_view path) {
  const auto colon = path.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  // A colon after a single leading letter belongs to a drive, and only a second one reaches a
  // stream: "C:a" is false, "C:a:b" and "ab:c" are true.
  if (colon == 1 && is_letter(path[0])) {
    return path.find(':', 2) != std::string_view::npos;
  }
  return true;
}

std::u16string nt_rename_target(std::u16string_view full_path) {
  const auto separator = [](char16_t unit) { return unit == u'\\' || unit == u'/'; };
  if (full_path.size() >= 4 && separator(full_path[0]) && separator(full_path[1]) &&
      (full_path[2] == u'?' || full_path[2] == u'.') && separator(full_path[3])) {
    return u"\\??\\" + std::u16string(full_path.substr(4));
  }
  if (full_path.size() >= 2 && separator(full_path[0]) && separator(full_path[1])) {
    return u"\\??\\UNC\\" + std::u16string(full_path.substr(2));
  }
  return u"\\??\\" + std::u16string(full_path);
}

}  // namespace queltrix
