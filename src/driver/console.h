// Console output: one character field as one line on standard output.
#pragma once

#include <cstddef>

#include "driver/run.h"

namespace queltrix {

// Writes the item at its full width, then CR LF, as two requests; then acts on
// an interrupt request. Returns whether the run goes on.
bool DISPLAY_LINE(Run& run, const char* item, std::size_t length);

}  // namespace queltrix
