// Code points: one as UTF-8 (the one encoder the list reader and the Windows
// names use), UTF-16's surrogate pairs (which the list reader and the Windows
// names decode, the Windows names encode and the text rules check), the
// UTF-8 byte order mark, and the one UTF-8 decoder, `utf8_char_at`, on which
// every reader of UTF-8 builds: whether bytes are UTF-8 at all (which tells
// the list reader a list's encoding), code points one at a time, text, the
// console's wide text and Windows names.
#pragma once

#include <algorithm>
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

// What the bytes at a place of UTF-8 text are.
enum class Utf8Form : unsigned char {
  complete,  // a well-formed character
  cut,       // the text ends after bytes that can still begin one
  // A lead byte's pattern and all the continuation bytes it asks for, which
  // stand for no character: a form longer than needed, a surrogate, or a
  // code point past U+10FFFF.
  unfit,
  ill_formed,  // anything else: the byte at the place begins nothing
};

// One character of UTF-8 text: its code point (U+FFFD where it is cut or
// ill-formed), how many bytes it takes (a cut one, those up to the text's
// end; an ill-formed one, 1), and its form.
struct Utf8Char {
  char32_t code;
  std::size_t length;
  Utf8Form form;
};

// The character at `at`, which is within the text. Well-formed is as
// Unicode's table has it: E0 goes on with A0-BF, ED with 80-9F, F0 with
// 90-BF, F4 with 80-8F, other leads of C2-F4 with 80-BF. A cut sequence is
// judged by the code points still in reach of its bytes, which gives the same
// second-byte ranges.
constexpr Utf8Char utf8_char_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return {lead, 1, Utf8Form::complete};
  }
  constexpr Utf8Char ILL_FORMED = {0xFFFD, 1, Utf8Form::ill_formed};
  // The length a lead's bit pattern asks for: 110xxxxx, 1110xxxx, 11110xxx.
  const std::size_t length = lead >= 0xF8   ? 0
                             : lead >= 0xF0 ? 4
                             : lead >= 0xE0 ? 3
                             : lead >= 0xC0 ? 2
                                            : 0;
  if (length == 0) {
    return ILL_FORMED;
  }
  char32_t code = lead & (0x7F >> length);
  std::size_t taken = 1;
  for (; taken < length && at + taken < text.size(); ++taken) {
    const auto next = static_cast<unsigned char>(text[at + taken]);
    if ((next & 0xC0) != 0x80) {
      return ILL_FORMED;
    }
    code = code << 6 | (next & 0x3F);
  }
  constexpr char32_t LEAST[] = {0, 0, 0x80, 0x800, 0x10000};
  if (taken < length) {
    const unsigned missing_bits = 6 * static_cast<unsigned>(length - taken);
    const char32_t low = std::max<char32_t>(code << missing_bits, LEAST[length]);
    const char32_t high =
        std::min<char32_t>(code << missing_bits | ((1u << missing_bits) - 1), 0x10FFFF);
    const bool only_surrogates = low >= 0xD800 && high <= 0xDFFF;
    if (low > high || only_surrogates) {
      return ILL_FORMED;
    }
    return {0xFFFD, taken, Utf8Form::cut};
  }
  const bool character = code >= LEAST[length] && code <= 0x10FFFF && !is_high_surrogate(code) &&
                         !is_low_surrogate(code);
  return {code, length, character ? Utf8Form::complete : Utf8Form::unfit};
}

// Whether the bytes are UTF-8 throughout: each sequence in its shortest
// form, no surrogate, nothing past U+10FFFF. A sequence the end cuts short
// counts as UTF-8 when more bytes may follow it and can still make it a
// character.
constexpr bool is_utf8(std::string_view bytes, bool more_may_follow) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Char c = utf8_char_at(bytes, at);
    if (c.form == Utf8Form::cut) {
      return more_may_follow;
    }
    if (c.form != Utf8Form::complete) {
      return false;
    }
    at += c.length;
  }
  return true;
}

// The next code point of UTF-8 text from `at`, which moves past it; a byte
// that starts no character is taken alone, as U+FFFD. Laxer than the
// well-formed table: a lead of C2-F4 with all its continuation bytes is one
// code point even where it is too long a form, a surrogate or past U+10FFFF,
// so that a name counts and cases its characters as it always has.
constexpr char32_t next_code_point_at(std::string_view text, std::size_t& at) {
  const Utf8Char c = utf8_char_at(text, at);
  const auto lead = static_cast<unsigned char>(text[at]);
  const bool taken_whole =
      c.form == Utf8Form::complete || (c.form == Utf8Form::unfit && lead >= 0xC2 && lead <= 0xF4);
  if (!taken_whole) {
    ++at;
    return 0xFFFD;
  }
  at += c.length;
  return c.code;
}

// How many characters UTF-8 text holds: a byte that starts no character
// counts as one.
constexpr std::size_t character_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) {
    next_code_point_at(text, at);
  }
  return count;
}

}  // namespace queltrix
