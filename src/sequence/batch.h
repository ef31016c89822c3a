// The batch: every name of a list as a run of its own, in one process, one
// line each, and a summary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "run/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

// The batch, after start-up, its names read and made by the run's naming.
// Returns the exit status: 0 when every name was renamed, not recognised or
// not changed, 32 when any had a run error or the log could not be written,
// 150 after an interrupt. With names, the batch is over them instead of a
// list.
std::uint8_t run_batch(Run& run, const RunEffects& effects,
                       const std::vector<std::string>* names = nullptr);

}  // namespace queltrix
