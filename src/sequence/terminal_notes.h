// What a person at a terminal is told on standard error beside a run's own
// output, which stays as it is.
#pragma once

#include <string_view>

#include "run/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

// Writes the text on standard error when it is a terminal. When standard
// output shows on the same terminal and the run-error message left its line
// open, the text starts on a line of its own.
void tell_at_terminal(Run& run, std::string_view text);

// Before anything is touched: the settings of the option groups that nothing
// reads, such as B typed for N.
void warn_of_settings_without_effect(Run& run);

// After a run on its own whose name was refused as no 8.3 name (004): the
// whole-names setting takes such names.
void hint_at_whole_names(Run& run);

}  // namespace queltrix
