/*
 * Moves text into and out of fixed-width fields, where the first space ends the used part; text
 * with a space inside therefore reads back shortened.
 */
#include "run/fields.h"

#include <algorithm>

namespace queltrix {

void move_chars(std::span<char> target, std::string_view value) {
  const std::size_t copied = std::min(target.size(), value.size());
  std::copy_n(value.data(), copied, target.data());
  std::fill(target.begin() + static_cast<std::ptrdiff_t>(copied), target.end(), SPACE);
}

std::size_t used_length(std::span<const char> field) {
  const auto first_space = std::find(field.begin(), field.end(), SPACE);
  return static_cast<std::size_t>(first_space - field.begin());
}

std::string_view used_text(std::span<const char> field) {
  return {field.data(), used_length(field)};
}

void join_text(std::span<char> target, std::uint16_t& str_ptr, std::uint16_t& count,
               std::uint16_t& room, std::string_view piece) {
  count = static_cast<std::uint16_t>(piece.size());
  // str_ptr must be at least 1. In a 16-wide target at position 15, two places are free: a piece
  // of 3 loses its last character, str_ptr becomes 17 and later joins write nothing.
  const std::size_t free_positions = str_ptr <= target.size() ? target.size() + 1 - str_ptr : 0;
  room = static_cast<std::uint16_t>(std::min<std::size_t>(count, free_positions));
  if (room == 0) {
    return;
  }
  move_chars(target.subspan(str_ptr - 1u, room), piece.substr(0, room));
  str_ptr = static_cast<std::uint16_t>(str_ptr + room);
}

}  // namespace queltrix
