// Third stage of the rename: the report line after a done rename.
#pragma once

#include "driver/run.h"

namespace queltrix {

// Joins "<old> changed to <new>" into MSG_LINE, writes it at its full 79
// characters, then a line of one space.
void write_change_report(Run& run);

}  // namespace queltrix
