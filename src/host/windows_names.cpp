#include "host/windows_names.h"

#include <algorithm>
#include <array>

#include "shared/letters.h"
#include "shared/utf8.h"

namespace queltrix {
namespace {

constexpr char16_t QUOTE = u'"';

bool separates_words(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

std::string_view last_component(std::string_view path) {
  const auto separator = path.find_last_of("\\/:");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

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
    while (p < text.size() && (quoted || !separates_words(text[p]))) {
      std::size_t backslashes = 0;
      while (p < text.size() && text[p] == u'\\') {
        ++backslashes;
        ++p;
      }
      if (p < text.size() && text[p] == QUOTE) {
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
  const auto separator = word.find_last_of(u"\\/:");
  const std::u16string_view last =
      separator == std::u16string_view::npos ? word : word.substr(separator + 1);
  return last.find_first_of(u"*?") != std::u16string_view::npos;
}

std::string utf8_of(std::u16string_view wide) {
  std::string out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t code = wide[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
        wide[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[++i] - 0xDC00);
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    append_utf8(out, code);
  }
  return out;
}

std::u16string utf16_of(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80       ? 1
                               : lead >> 5 == 6  ? 2
                               : lead >> 4 == 14 ? 3
                               : lead >> 3 == 30 ? 4
                                                 : 0;
    char32_t code = length == 1   ? lead
                    : length == 2 ? (lead & 0x1F)
                    : length == 3 ? (lead & 0x0F)
                                  : (lead & 0x07);
    bool valid = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = code << 6 | (next & 0x3F);
    }
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    i += length;
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

std::string command_text_from(std::u16string_view text, OemByte oem_byte) {
  std::string bytes;
  for (const char16_t unit : text) {
    if (unit >= 0x01 && unit <= 0x7F) {
      bytes += static_cast<char>(unit);
    } else {
      const unsigned char byte = oem_byte(unit);
      bytes += static_cast<char>(byte < 0x80 ? 0xFF : byte);
    }
  }
  return bytes;
}

bool names_windows_device(std::string_view path) {
  std::string_view base = last_component(path);
  base = base.substr(0, base.find('.'));
  static constexpr std::array<std::string_view, 6> NAMED = {"CON", "PRN",    "AUX",
                                                            "NUL", "CONIN$", "CONOUT$"};
  if (std::any_of(NAMED.begin(), NAMED.end(),
                  [&](std::string_view n) { return same_letters(n, base); })) {
    return true;
  }
  return base.size() == 4 &&
         (same_letters(base.substr(0, 3), "COM") || same_letters(base.substr(0, 3), "LPT")) &&
         base[3] >= '0' && base[3] <= '9';
}

std::string_view unquoted_path(std::string_view typed) {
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
  return name.typed_form.substr(2);
}

bool reaches_a_stream(std::string_view path) {
  const auto colon = path.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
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
