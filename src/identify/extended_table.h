// The extended signature table: formats beyond the eight, tried only when
// none of the eight matches, so that no verdict of the eight ever changes.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace queltrix {

// Positions from first to last (1-based) that decided a match; first is 0
// when nothing matched.
struct Span {
  std::size_t first = 0;
  std::size_t last = 0;
};

// Fixed bytes at a fixed position, from 1.
struct BytesAt {
  std::size_t position = 0;  // 0: no test
  std::string_view bytes;
};

// A rule that fixed bytes cannot say; it returns the span that decided it.
using HeaderRule = Span (*)(std::span<const char> header);

struct ExtendedEntry {
  std::string_view extension;  // empty: a still image, no verdict at all
  BytesAt first_test;
  BytesAt second_test;
  HeaderRule rule = nullptr;
};

// The first entry that matches the header, and the span that decided it;
// null when none does.
struct ExtendedMatch {
  const ExtendedEntry* entry = nullptr;
  Span span;
};
ExtendedMatch try_extended_table(std::span<const char> header);

// The named rules beside the table.
Span eps_comment_line(std::span<const char> header);
Span bzip2_block_size(std::span<const char> header);
Span pcx_header(std::span<const char> header);
Span icon_count(std::span<const char> header);
Span html_start(std::span<const char> header);

}  // namespace queltrix
