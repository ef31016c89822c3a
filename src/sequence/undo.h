// The undo: the renames a log records, undone, last first, with the same
// guarantees as a rename.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "run/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

struct LoggedRename {
  std::string old_name;
  std::string new_name;
  // Where finding the split already asked (whole names): whether NEW is OLD
  // with its format's extension, a batch's line, or the other way round, an
  // undo's line.
  std::optional<bool> batch_line = std::nullopt;
};

// The rename a log line records: "OLD changed to NEW" with its trailing spaces
// dropped, both names in the same directory. None for every other line.
// How a line is split: the separators of the names' components, and, where
// names may hold the words themselves, which split is a rename's.
struct SplitTest {
  std::string_view separators = "\\/";
  std::function<bool(std::string_view from, std::string_view to)> renames;
};
std::optional<LoggedRename> logged_rename(std::string_view line, const SplitTest& test = {});

// The undo, after start-up. Returns the exit status as a batch does; combined
// with the list setting it refuses to run.
std::uint8_t run_undo(Run& program, const RunEffects& effects);

}  // namespace queltrix
