/*
 * Turns a written name into a host path, or into nothing when its drive is not C.
 */
#include "host/posix_names.h"

#include <algorithm>

namespace queltrix {

std::optional<std::string> posix_host_path(std::string_view written, bool as_it_stands) {
  if (as_it_stands) {
    return std::string(written);
  }
  if (written.size() >= 2 && written[1] == ':') {
    if (written[0] != 'C' && written[0] != 'c') {
      return std::nullopt;
    }
    // "C:a\b" becomes the relative path "a/b", and "C:\a" becomes "/a".
    written.remove_prefix(2);
  }
  std::string path(written);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace queltrix
