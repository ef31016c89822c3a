// The extended signature table: formats beyond the eight, tried only when
// none of the eight matches, so that no verdict of the eight ever changes.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "identify/size_rules.h"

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

// One row: bytes at positions, a named rule where bytes alone cannot decide,
// the extension, and the format's size rule when it declares its size.
struct ExtendedEntry {
  std::string_view extension;  // empty: a still image, no verdict at all
  BytesAt first_test;
  BytesAt second_test;
  HeaderRule rule = nullptr;
  SizeRule size = nullptr;
  // The extensions its users give the format, in lower case, blank between;
  // empty: only its own.
  std::string_view aliases = {};
  // A row tried only under the whole-names setting: its extension is longer
  // than 8.3 takes.
  bool whole_only = false;
  // A row that reads the file's first block: passed over where only the
  // record was read.
  bool needs_block = false;
};

// A row's extension and the others its users give the format.
struct Named {
  std::string_view extension;
  std::string_view aliases = {};
  constexpr Named(const char* own) : extension(own) {}
  constexpr Named(std::string_view own, std::string_view others)
      : extension(own), aliases(others) {}
};

// The first entry that matches the header, and the span that decided it;
// null when none does.
struct ExtendedMatch {
  const ExtendedEntry* entry = nullptr;
  Span span;
};
// The header is the record or the first block that starts with it. Rows only
// the whole-names setting takes are passed over without it, and rows that
// read the first block where it was not read.
ExtendedMatch try_extended_table(std::span<const char> header, bool whole_names, bool block_read);

// A container told apart by what it holds, under the extended table only: a
// verdict (the eight's or the table's) becomes the specific format of the
// same container, never another family's.
struct Refinement {
  std::string_view container;  // the verdict it refines
  ExtendedEntry entry;
  std::string_view says;  // what the why line adds
};
struct RefinedMatch {
  const Refinement* refinement = nullptr;
  Span span;
};
RefinedMatch try_refinements(std::string_view container, std::span<const char> header,
                             bool whole_names);
// Whether the extension is the container's own or one of its refinements.
bool same_container(std::string_view container, std::string_view extension);

// Whether a row of the table or a refinement gives the extension.
bool extended_table_gives(std::string_view extension);

// How many extensions the table and its refinements give beyond the eight's.
std::size_t extended_table_formats();

// The extensions its users give the format that has this extension, blank
// between, in lower case: from its row, or the extension alone.
std::string_view extended_aliases(std::string_view extension);

}  // namespace queltrix
