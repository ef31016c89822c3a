// How names written for a drive-letter system map onto this host's paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace queltrix {

// Drive C is this host's file system and its "C:" is dropped; any other drive
// letter names nothing here. Backslash and slash both separate components; the
// host path uses slashes. Letters stay as typed. A pass-through name is taken
// as it stands.
std::optional<std::string> posix_host_path(std::string_view written, bool as_it_stands);

}  // namespace queltrix
