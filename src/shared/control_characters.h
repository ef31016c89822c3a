// Control characters in a name would act on a terminal or break a log's
// lines: names that hold one are refused, every layer by these tests.
#pragma once

#include <algorithm>
#include <string_view>

namespace queltrix {

constexpr bool is_control_character(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

constexpr bool has_control_character(std::string_view name) {
  return std::any_of(name.begin(), name.end(), is_control_character);
}

// A whole name, and a listed name's directories, are text in UTF-8, where
// the C1 controls U+0080-U+009F are the two bytes C2 80 to C2 9F.
constexpr bool is_c1_control_at(std::string_view name, std::size_t at) {
  return at + 1 < name.size() && static_cast<unsigned char>(name[at]) == 0xC2 &&
         static_cast<unsigned char>(name[at + 1]) >= 0x80 &&
         static_cast<unsigned char>(name[at + 1]) <= 0x9F;
}

constexpr bool has_whole_name_control(std::string_view name) {
  if (has_control_character(name)) {
    return true;
  }
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (is_c1_control_at(name, at)) {
      return true;
    }
  }
  return false;
}

}  // namespace queltrix
