// Numbers a header stores in its bytes, read at a position from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace queltrix {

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

}  // namespace queltrix
