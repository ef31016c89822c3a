// The short usage text a person at a terminal gets when they ask for it.
#pragma once

#include "run/run.h"

namespace queltrix {

// After a run on its own: where no name was given, or one of --help, -h,
// -?, /? that the run could not read and that names no file, and standard
// error is a terminal, the usage text goes there. Standard output and the
// status stay the run's own.
void offer_usage(Run& run);

}  // namespace queltrix
