// Code points: one as UTF-8 (the one encoder the list reader and the Windows
// names use), UTF-16's surrogate pairs (which the list reader and the Windows
// names decode, the Windows names encode and the text rules check), the
// UTF-8 byte order mark, whether bytes are UTF-8 at all (which tells the
// list reader a list's encoding), and code points read from UTF-8 text.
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

// Whether the bytes are UTF-8 throughout: each sequence in its shortest
// form, no surrogate, nothing past U+10FFFF. A sequence the end cuts short
// counts as UTF-8 when more bytes may follow it.
constexpr bool is_utf8(std::string_view bytes, bool more_may_follow) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      if (at + k == bytes.size()) {
        return more_may_follow;
      }
      const auto next = static_cast<unsigned char>(bytes[at + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || is_high_surrogate(code) || is_low_surrogate(code)) {
      return false;
    }
    at += length;
  }
  return true;
}

// The next code point of UTF-8 text from `at`, which moves past it; a byte
// that starts no well-formed character is taken alone, as U+FFFD.
inline char32_t next_code_point_at(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) {
    return lead;
  }
  std::size_t more = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  const std::size_t start = at;
  for (std::size_t i = 0; i < more; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      at = start;
      return 0xFFFD;
    }
    code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return code;
}

// How many characters UTF-8 text holds: a byte that starts no well-formed
// character counts as one.
inline std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    next_code_point_at(text, at);
  }
  return count;
}

}  // namespace queltrix
