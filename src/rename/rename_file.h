// Gives the examined file its 8.3 name and reports the change.
#pragma once

#include "driver/run.h"
#include "rename/target_name.h"

namespace queltrix {

// Builds the names, asks for the rename and, when it was done, writes the
// report. The rename is asked for only when the current name is the very file
// the header was read from; RENAME_RESULT tells the outcome.
void RENAME_FILE(Run& run);

}  // namespace queltrix
