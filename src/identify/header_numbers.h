// What a header stores in its bytes: its bytes as text, and numbers read at a
// position from 1.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace queltrix {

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
