// What the table's rules read a first block with: the positions that decided
// a match, fixed bytes at a position, the rule's own type, the bytes as text,
// and numbers read at a position from 1.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace queltrix {

// Positions from first to last (1-based) that decided a match; first is 0
// when nothing matched.
struct Span {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Bytes of the file at an offset from its start, read in one request.
struct FilePlace {
  std::uint64_t offset = 0;
  std::size_t length = 0;
};

// Fixed bytes at a fixed position, from 1.
struct BytesAt {
  std::size_t position = 0;  // 0: no test
  std::string_view bytes;
};

// A rule that fixed bytes cannot say; it returns the span that decided it.
// The block is the file's first block, or its record where only the record
// was read: at least 80 bytes either way.
using HeaderRule = Span (*)(std::span<const char> block);

// Text handed to a rule as a template argument, so that a row names a
// family's rule and what it looks for together: root_first<"kml">.
template <std::size_t N>
struct FixedText {
  char text[N];
  constexpr FixedText(const char (&given)[N]) { std::copy_n(given, N, text); }
  constexpr std::string_view view() const { return {text, N - 1}; }
};

// What separates words of text: a blank, a tab or a line end.
constexpr bool is_blank_tab_or_line_end(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view text_of(std::span<const char> header) {
  return {header.data(), header.size()};
}

inline std::uint32_t little_endian(std::span<const char> header, std::size_t position,
                                   std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(header[position - 1 + i]);
  }
  return value;
}

inline std::uint32_t big_endian(std::span<const char> header, std::size_t position,
                                std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = value << 8 | static_cast<unsigned char>(header[position - 1 + i]);
  }
  return value;
}

// Octal digits written as text, as a tar header stores its numbers: from
// offset at (from 0), at most width of them, up to the first that is not one.
struct OctalDigits {
  std::uint64_t value = 0;
  std::size_t count = 0;
};
inline OctalDigits octal_digits(std::string_view text, std::size_t at, std::size_t width) {
  OctalDigits digits;
  for (const std::size_t end = std::min(at + width, text.size());
       at + digits.count < end && text[at + digits.count] >= '0' && text[at + digits.count] <= '7';
       ++digits.count) {
    digits.value = digits.value * 8 + static_cast<std::uint64_t>(text[at + digits.count] - '0');
  }
  return digits;
}

}  // namespace queltrix
