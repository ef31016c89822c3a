// Control characters in a name would act on a terminal or break a log's
// lines: names that hold one are refused, every layer by this one test.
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

}  // namespace queltrix
