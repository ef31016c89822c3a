// The undo: the renames a log records, undone, last first, with the same
// guarantees as a rename.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

struct LoggedRename {
  std::string old_name;
  std::string new_name;
};

// The rename a log line records: "OLD changed to NEW" with its trailing spaces
// dropped, both names in the same directory. None for every other line.
std::optional<LoggedRename> logged_rename(std::string_view line);

// The undo, after start-up. Returns the exit status as a batch does; combined
// with the list setting it refuses to run.
std::uint8_t run_undo(Run& program, const RunEffects& effects);

}  // namespace queltrix
