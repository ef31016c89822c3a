// Code points: one as UTF-8 (the one encoder the list reader and the Windows
// names use), UTF-16's surrogate pairs (which the list reader and the Windows
// names decode, the Windows names encode and the text rules check), and the
// UTF-8 byte order mark.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace queltrix {

inline constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";

// How many bytes of the text are a UTF-8 byte order mark: 3 or 0.
constexpr std::size_t utf8_mark_size(std::string_view text) {
  return text.starts_with(UTF8_MARK) ? UTF8_MARK.size() : 0;
}

inline void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

constexpr bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

constexpr bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point a high and a low surrogate stand for.
constexpr char32_t code_point_of(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// A code point as UTF-16: one unit, or a high and a low surrogate past
// U+FFFF.
inline void append_utf16(std::u16string& out, char32_t code) {
  if (code >= 0x10000) {
    out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  } else {
    out += static_cast<char16_t>(code);
  }
}

}  // namespace queltrix
