// What the option settings change in a run. Without an option group none is
// on and the run is exactly the plain one.
#pragma once

#include <string>

#include "run/command_line.h"

namespace queltrix {

struct RunEffects {
  bool no_change = false;    // N: a dry run, no rename is ever asked for
  bool why = false;          // W: say why a file was or was not recognised
  bool extended = false;     // X: the extended table after the eight
  bool list = false;         // L: the names listed on standard input, one run each
  bool undo = false;         // U: the renames of a log, undone
  bool whole_names = false;  // F: names are the host's whole paths

  // Under X or F a verdict replaces only an extension it can prove wrong,
  // and a run leaves the program's own files alone.
  bool keeps_right_names() const { return extended || whole_names; }

  bool operator==(const RunEffects&) const = default;
};

// A letter's setting is on when its value is not 0.
RunEffects effects_of(const OptionSettings& options);

// The whole-names setting off, the others as they are.
void turn_off_whole_names(OptionSettings& options);

// The settings that are on and that nothing reads, as a group names them:
// letters in alphabetical order (D among them), then digits.
std::string settings_without_effect(const OptionSettings& options);

// The letters a run reads, in the order help text gives them.
std::string letters_with_effect();

}  // namespace queltrix
