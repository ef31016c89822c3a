// Letters of names, devices, options and signatures are compared without
// regard to case, A-Z only: the one comparison every layer uses.
#pragma once

#include <algorithm>
#include <string_view>

namespace queltrix {

constexpr char upper_case(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr bool is_letter(char c) {
  return upper_case(c) >= 'A' && upper_case(c) <= 'Z';
}
constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper_case(x) == upper_case(y);
         });
}

constexpr bool starts_with_letters(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_letters(text.substr(0, prefix.size()), prefix);
}

}  // namespace queltrix
