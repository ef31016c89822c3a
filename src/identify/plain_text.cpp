#include "identify/plain_text.h"

#include <cstdint>
#include <string_view>

#include "run/run.h"
#include "shared/utf8.h"

namespace queltrix {
namespace {

// The C0 controls text holds: tab, line ends and the form feed that breaks
// pages.
constexpr bool text_control(std::uint32_t code) {
  return code == '\t' || code == '\n' || code == '\r' || code == '\f';
}

constexpr bool printable(std::uint32_t code) {
  return (code >= 0x20 && code != 0x7F && (code < 0x80 || code > 0x9F)) || text_control(code);
}

// What the text holds: whether every character is printable, and whether a
// line end and something besides blanks are among them.
struct TextSeen {
  bool line_end = false;
  bool besides_blanks = false;
  void add(std::uint32_t code) {
    line_end = line_end || code == '\n' || code == '\r';
    besides_blanks = besides_blanks || !(code == ' ' || text_control(code) || code == 0xFEFF);
  }
  bool enough() const { return line_end && besides_blanks; }
};

// Well-formed UTF-8; in a full block the block's end may cut a character
// that the bytes it keeps can begin.
bool utf8_text(std::string_view text, bool full_block, TextSeen& seen) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char c = utf8_char_at(text, at);
    if (c.form == Utf8Form::cut) {
      return full_block;
    }
    if (c.form != Utf8Form::complete || !printable(c.code)) {
      return false;
    }
    seen.add(c.code);
    at += c.length;
  }
  return true;
}

bool utf16_text(std::string_view text, bool big_endian, TextSeen& seen) {
  if (text.size() % 2 != 0) {
    return false;
  }
  const auto unit = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(text[at]);
    const auto b = static_cast<unsigned char>(text[at + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t at = 0; at < text.size(); at += 2) {
    std::uint32_t code = unit(at);
    if (is_high_surrogate(code)) {
      if (at + 2 >= text.size()) {
        return true;  // cut by the block's end
      }
      const std::uint32_t low = unit(at + 2);
      if (!is_low_surrogate(low)) {
        return false;
      }
      code = code_point_of(code, low);
      at += 2;
    } else if (is_low_surrogate(code) || !printable(code)) {
      return false;
    }
    seen.add(code);
  }
  return true;
}

// Text in a single-byte character set (ISO-8859, Windows-1252): every byte
// above 0x7F is a character, and the only C0 controls are text's own.
bool single_byte_text(std::string_view text, TextSeen& seen) {
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if ((code < 0x20 && !text_control(code)) || code == 0x7F) {
      return false;
    }
    seen.add(code);
  }
  return true;
}

// A fragment's last cluster is padded with zero bytes: the text is what comes
// before them. In UTF-16 the last unit keeps its zero byte.
std::string_view before_padding(std::string_view text, bool utf16) {
  std::size_t end = text.find_last_not_of('\0');
  end = end == std::string_view::npos ? 0 : end + 1;
  if (utf16 && end % 2 != 0 && end < text.size()) {
    ++end;
  }
  return text.substr(0, end);
}

}  // namespace

Span plain_text(std::span<const char> block) {
  const std::string_view block_text = text_of(block);
  const bool utf16 = block_text.starts_with("\xFF\xFE") || block_text.starts_with("\xFE\xFF");
  const std::string_view text = before_padding(block_text, utf16);
  // Only a block that ends in text may end within a character.
  const bool full = text.size() == FILE_BLOCK_SIZE;
  TextSeen seen;
  bool valid = false;
  if (block_text.starts_with("\xFF\xFE")) {
    valid = utf16_text(text.substr(2), false, seen);
  } else if (block_text.starts_with("\xFE\xFF")) {
    valid = utf16_text(text.substr(2), true, seen);
  } else {
    valid = utf8_text(text.substr(utf8_mark_size(text)), full, seen);
    if (!valid) {
      seen = {};
      valid = single_byte_text(text, seen);
    }
  }
  return valid && seen.enough() ? Span{1, text.size()} : Span{};
}

}  // namespace queltrix
