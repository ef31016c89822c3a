// The undo: the renames a log records, undone by name, last first: only a
// rename a batch (or the undo of one) could have made, while NEW still names
// a regular file and OLD is free, never replacing.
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
  // Where finding the split already asked: whether NEW is OLD with its
  // format's extension, a batch's line, or the other way round, an undo's
  // line.
  std::optional<bool> batch_line = std::nullopt;
};

// The rename a log line records: "OLD changed to NEW" with its trailing spaces
// dropped, both names in the same directory, split as the naming splits it.
// None for every other line.
std::optional<LoggedRename> logged_rename(std::string_view line, const SplitTest& test = {});

// The undo, after start-up, its names read and made by the run's naming.
// Returns the exit status as a batch does; combined with the list setting it
// refuses to run.
std::uint8_t run_undo(Run& run, const RunEffects& effects);

}  // namespace queltrix
