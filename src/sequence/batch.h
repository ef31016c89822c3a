// The batch: every name of a list as a run of its own, in one process, one
// line each, and a summary.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

// A listed name: what comes before its last separator names the directory the
// run happens in, the rest is the run's own name.
struct ListedName {
  std::string_view directory;  // up to and including the last "\" or "/"
  std::string_view own_name;
};
ListedName split_listed_name(std::string_view name);

// Whether the name holds a byte the batch refuses in any name: a control
// character.
bool has_control_character(std::string_view name);

// Opens the list (standard input, or the file named after the option groups)
// for a batch or an undo. Ends the program's run with the open's run error
// when the named file cannot be opened.
bool open_the_list(Run& program);

// The batch, after start-up. Returns the exit status: 0 when every name was
// renamed, not recognised or not changed, 32 when any had a run error or the
// log could not be written, 150 after an interrupt.
std::uint8_t run_batch(Run& program, const RunEffects& effects);

}  // namespace queltrix
