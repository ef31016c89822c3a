// The extended signature table: formats beyond the eight, tried only when
// none of the eight matches, so that no verdict of the eight ever changes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <tuple>

#include "identify/header_numbers.h"
#include "identify/size_rules.h"
#include "run/data_area.h"

namespace queltrix {

// A row's format: its extension (empty: a still image, no verdict at all) and
// the extensions its users give it, in lower case, blank between (empty: only
// its own). A format of several rows writes them on one row only.
struct Format {
  std::string_view extension;
  std::string_view aliases = {};
  constexpr Format(const char* own) : extension(own) {}
  constexpr Format(std::string_view own, std::string_view others)
      : extension(own), aliases(others) {}
  // An extension longer than 8.3 takes: the row is tried only where the
  // naming takes long extensions.
  constexpr bool long_extension() const { return extension.size() > NEW_EXT_WIDTH; }
};

// What a row reads: the record or the first block, whichever was read, or
// the first block only (passed over where only the record was read).
enum class Needs { record, first_block };

// One row: the format, fixed bytes at one or two positions, a named rule
// where bytes alone cannot decide, the format's size rule when it declares
// its size, and what the row reads.
struct ExtendedEntry {
  Format format;
  BytesAt first_test = {};
  BytesAt second_test = {};
  HeaderRule rule = nullptr;
  SizeRule size = nullptr;
  Needs needs = Needs::record;
};

// The first entry that matches the header, and the span that decided it;
// null when none does.
struct ExtendedMatch {
  const ExtendedEntry* entry = nullptr;
  Span span;
};
// The header is the record or the first block that starts with it. Rows
// with a long extension are passed over where the naming takes none, and
// rows that read the first block where it was not read.
ExtendedMatch try_extended_table(std::span<const char> header, bool long_extensions,
                                 bool block_read);

// The table's rows, in the order they are tried.
std::span<const ExtendedEntry> extended_table_rows();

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
                             bool long_extensions);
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
