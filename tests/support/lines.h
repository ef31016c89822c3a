// The lines a run wrote, each without its CR LF: one reader for every test.
#pragma once

#include <string>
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

}  // namespace queltrix::testing
