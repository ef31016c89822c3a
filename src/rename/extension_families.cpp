// The extension table and its lookups. The table is constant data made at
// build time from the ecosystem's databases: sorted rows of small numbers
// into pools of names, found by binary search, with nothing built at start.
#include "rename/extension_families.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "shared/letters.h"

namespace queltrix {

// One extension or whole name: its place in a pool of names, what it is,
// and its types as a run of family_type_lists: first the types a verdict of
// this extension has, then the name's other types, then every type those are
// built on.
struct ExtensionRow {
  std::uint16_t name_at;
  std::uint8_t name_length;
  std::uint8_t flags;
  std::uint8_t verdict_types;
  std::uint8_t own_types;
  std::uint8_t family_types;
  std::uint16_t types_at;
};

namespace {

// A type's place in family_type_names.
struct FamilyType {
  std::uint16_t name_at;
  std::uint8_t name_length;
};

// What a row is.
constexpr std::uint8_t names_format = 1;
constexpr std::uint8_t placeholder = 2;
constexpr std::uint8_t in_progress = 4;
constexpr std::uint8_t family_verdict = 8;
// Whole names only: the row matches a name's start (README*), and only in
// the case it is written in (core).
constexpr std::uint8_t prefix = 16;
constexpr std::uint8_t case_sensitive = 32;

#include "rename/extension_families_data.inc"

constexpr std::string_view name_of(const char* pool, const ExtensionRow& row) {
  return {pool + row.name_at, row.name_length};
}

constexpr char lower_case(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders a row's name (lower case) against text in any case.
constexpr bool name_before(std::string_view name, std::string_view text) {
  return std::lexicographical_compare(name.begin(), name.end(), text.begin(), text.end(),
                                      [](char a, char b) {
                                        return static_cast<unsigned char>(lower_case(a)) <
                                               static_cast<unsigned char>(lower_case(b));
                                      });
}

constexpr bool rows_in_order() {
  for (std::size_t i = 1; i < std::size(extension_rows); ++i) {
    if (!name_before(name_of(extension_names, extension_rows[i - 1]),
                     name_of(extension_names, extension_rows[i]))) {
      return false;
    }
  }
  return true;
}
static_assert(rows_in_order(), "the binary search needs the extensions in order, each once");
static_assert(sizeof(ExtensionRow) == 10, "a row is ten bytes");

const ExtensionRow* find_extension(std::string_view extension) {
  const auto* end = std::end(extension_rows);
  const auto* row = std::lower_bound(std::begin(extension_rows), end, extension,
                                     [](const ExtensionRow& r, std::string_view text) {
                                       return name_before(name_of(extension_names, r), text);
                                     });
  if (row != end && same_letters(name_of(extension_names, *row), extension)) {
    return row;
  }
  return nullptr;
}

bool whole_name_matches(const ExtensionRow& row, std::string_view name) {
  std::string_view pattern = name_of(whole_names, row);
  if ((row.flags & prefix) != 0) {
    if (name.size() < pattern.size()) {
      return false;
    }
    name = name.substr(0, pattern.size());
  }
  if ((row.flags & case_sensitive) != 0) {
    return name == pattern;
  }
  return same_letters(name, pattern);
}

std::span<const std::uint16_t> types_of(const ExtensionRow* row, std::size_t count) {
  if (row == nullptr) {
    return {};
  }
  return std::span(family_type_lists).subspan(row->types_at, count);
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

}  // namespace

std::size_t longest_extension_length() {
  return extension_length_limit;
}

bool looks_like_extension(std::string_view text) {
  return !text.empty() && text.size() <= extension_length_limit &&
         text.find(' ') == std::string_view::npos &&
         std::any_of(text.begin(), text.end(), is_letter);
}

bool ExtensionFacts::names_a_format() const {
  return row_ != nullptr && (row_->flags & names_format) != 0;
}

bool ExtensionFacts::is_placeholder() const {
  return (row_ != nullptr && (row_->flags & placeholder) != 0) ||
         (text_.size() == 3 && all_digits(text_));
}

bool ExtensionFacts::is_download_in_progress() const {
  return row_ != nullptr && (row_->flags & in_progress) != 0;
}

bool ExtensionFacts::is_volume_number() const {
  if (text_.size() != 3) {
    return false;
  }
  char first = upper_case(text_[0]);
  return (is_digit(first) || first == 'R' || first == 'Z' || first == 'A') &&
         all_digits(text_.substr(1));
}

bool ExtensionFacts::is_family_verdict() const {
  return row_ != nullptr && (row_->flags & family_verdict) != 0;
}

std::string_view ExtensionFacts::type() const {
  auto types = types_of(row_, row_ == nullptr ? 0 : row_->own_types);
  if (types.empty()) {
    return {};
  }
  const FamilyType& type = family_types[types.front()];
  return {family_type_names + type.name_at, type.name_length};
}

ExtensionFacts facts_of_extension(std::string_view extension) {
  ExtensionFacts facts;
  facts.text_ = extension;
  facts.row_ = find_extension(extension);
  return facts;
}

ExtensionFacts facts_of_whole_name(std::string_view name) {
  ExtensionFacts facts;
  facts.text_ = name;
  for (const ExtensionRow& row : whole_name_rows) {
    if (whole_name_matches(row, name)) {
      facts.row_ = &row;
      break;
    }
  }
  return facts;
}

Standing standing_under(const ExtensionFacts& name, const ExtensionFacts& verdict) {
  if (same_letters(name.text_, verdict.text_)) {
    return Standing::in_family;
  }
  auto family = types_of(name.row_, name.row_ == nullptr ? 0 : name.row_->family_types);
  auto verdict_types =
      types_of(verdict.row_, verdict.row_ == nullptr ? 0 : verdict.row_->verdict_types);
  if (family.empty() || verdict_types.empty()) {
    return Standing::not_known;
  }
  // Walking down from the verdict's types is walking up from the name's: the
  // name's run holds every type its own types are built on.
  bool built_on_verdict = std::any_of(family.begin(), family.end(), [&](std::uint16_t type) {
    return std::find(verdict_types.begin(), verdict_types.end(), type) != verdict_types.end();
  });
  return built_on_verdict ? Standing::in_family : Standing::other_family;
}

}  // namespace queltrix
