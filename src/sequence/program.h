// The program's dispatch: start-up, then one run, a batch of runs, or an undo.
#pragma once

#include <cstdint>

#include "run/run.h"
#include "sequence/run_one.h"

namespace queltrix {

// The program over the run's host: start-up, then one run, a batch or an
// undo as the option settings say. Returns the exit status; the process is
// ended by the program's entry.
std::uint8_t run_program(Run& run);

}  // namespace queltrix
