// Third stage of the rename: the report line after a done rename.
#pragma once

#include <initializer_list>
#include <string_view>

#include "run/run.h"

namespace queltrix {

// Joins the pieces into MSG_LINE and writes it at its full 79 characters, as
// the run's own line. Returns whether the run goes on.
bool write_report_line(Run& run, std::initializer_list<std::string_view> pieces);

// "<old> changed to <new>", then a line of one space.
void write_change_report(Run& run);

}  // namespace queltrix
