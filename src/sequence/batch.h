// The batch: every name of a list as a run of its own, in one process, one
// line each, and a summary.
#pragma once

#include <cstdint>

#include "run/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

// The batch, after start-up. Returns the exit status: 0 when every name was
// renamed, not recognised or not changed, 32 when any had a run error or the
// log could not be written, 150 after an interrupt.
std::uint8_t run_batch(Run& program, const RunEffects& effects);

}  // namespace queltrix
