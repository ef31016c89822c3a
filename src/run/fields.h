// Fixed-width character fields: space-filled on the right, positions from 1.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace queltrix {

template <std::size_t N>
using Field = std::array<char, N>;

inline constexpr char SPACE = ' ';

// The character move: the value's first min(m, n) characters, then spaces up to
// the target's width. A target of width 0 is left alone.
void move_chars(std::span<char> target, std::string_view value);

// Number of characters before the first space; the full width when there is none.
std::size_t used_length(std::span<const char> field);

// The used part of a field as text.
std::string_view used_text(std::span<const char> field);

template <std::size_t N>
std::string_view as_text(const Field<N>& field) {
  return {field.data(), N};
}

// Writes the piece into the target from position str_ptr on, as much as fits,
// and moves str_ptr past what was written. count and room are the join's
// working counts: the piece's length and how much of it fits.
void join_text(std::span<char> target, std::uint16_t& str_ptr, std::uint16_t& count,
               std::uint16_t& room, std::string_view piece);

}  // namespace queltrix
