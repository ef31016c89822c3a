// The lines a run wrote, each without its CR LF: one reader for every test.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace queltrix::testing {

// Whether the spaces that pad a line to its width are kept.
enum class Padding { dropped, kept };
// What comes after the last line end: a run-error message, which has none
// (kept), or a line a killed run cut short (dropped).
enum class Unended { kept, dropped };

inline std::vector<std::string> lines_of(const std::string& out, Padding padding = Padding::dropped,
                                         Unended unended = Unended::kept) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) {
    std::string line = out.substr(at, end - at);
    if (padding == Padding::dropped) {
      line.erase(line.find_last_not_of(' ') + 1);
    }
    lines.push_back(line);
  }
  if (at < out.size() && unended == Unended::kept) {
    lines.push_back(out.substr(at));
  }
  return lines;
}

// A dry run's lines in the words of the real run, to compare the two.
inline std::string as_done(std::string text) {
  for (const auto& [would, did] :
       {std::pair<std::string_view, std::string_view>{" would change to ", " changed to "},
        {" would not change: ", " not changed: "},
        {"would be renamed: ", "renamed: "}}) {
    for (std::size_t at; (at = text.find(would)) != std::string::npos;) {
      text.replace(at, would.size(), did);
    }
  }
  return text;
}

}  // namespace queltrix::testing
