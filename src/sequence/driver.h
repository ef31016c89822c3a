// The program's main sequence: one run, or a batch of runs, or an undo.
#pragma once

#include <cstdint>

#include "driver/run.h"
#include "rename/rename_file.h"
#include "sequence/run_effects.h"

namespace queltrix {

// Exit statuses of the ordinary endings.
inline constexpr std::uint8_t STATUS_RENAMED = 0;
inline constexpr std::uint8_t STATUS_NO_MATCH = 1;
inline constexpr std::uint8_t STATUS_RENAME_REFUSED = 2;

// How one run ended, and why a rename was not done.
struct RunOutcome {
  std::uint8_t status = 0;
  RenameRefusal refusal = RenameRefusal::none;
};

// The steps of one run after start-up: the banner (a run on its own), the
// argument taken from COMMAND_TEXT, the header capture, identification and the
// rename or dry run. The data area is prepared and COMMAND_TEXT filled.
RunOutcome run_one(Run& run, const RunEffects& effects);

// The whole program over the run's host: start-up, then one run, a batch or an
// undo as the option settings say. Returns the exit status; the process is
// ended by the program's entry.
std::uint8_t run_program(Run& run);

}  // namespace queltrix
