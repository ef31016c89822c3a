// One run's steps after start-up, as a run on its own and every run of a
// batch make them.
#pragma once

#include <cstdint>
#include <string_view>

#include "rename/rename_file.h"
#include "run/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

// How one run ended, and why a rename was not done.
struct RunOutcome {
  std::uint8_t status = 0;
  RenameRefusal refusal = RenameRefusal::none;
};

// The banner (where the run has the console), the argument taken from
// COMMAND_TEXT, the header capture, identification and the rename or dry
// run. The run has its naming, the data area is prepared and COMMAND_TEXT
// filled.
RunOutcome run_one(Run& run, const RunEffects& effects);

// The same run in its three stages, for a batch that has the header of some
// of its runs captured ahead: the banner and the argument (returns whether
// the run goes on), the capture, and identification with the rename or dry
// run after it.
bool begin_run(Run& run, const RunEffects& effects);
bool capture_run_header(Run& run);
RunOutcome finish_run(Run& run, const RunEffects& effects);

// A run of a batch, or of the undo's look at a file: handed the naming, its
// data area prepared, and the listed name its argument, in the command text
// and as a whole name.
void prepare_member_run(Run& member, const Naming& naming, std::string_view name);

}  // namespace queltrix
