// A field's text without its trailing spaces, for readable expectations.
#pragma once

#include <string>
#include <string_view>

namespace queltrix::testing {

inline std::string trimmed(std::string_view field) {
  const auto last = field.find_last_not_of(' ');
  return last == std::string_view::npos ? "" : std::string(field.substr(0, last + 1));
}

}  // namespace queltrix::testing
