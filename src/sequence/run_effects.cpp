/*
 * Turns six option letters into the flags of a run.
 */
#include "sequence/run_effects.h"

namespace queltrix {
namespace {

bool letter_on(const OptionSettings& options, char letter) {
  return options.letters[static_cast<std::size_t>(letter - 'A')] != 0;
}

}  // namespace

RunEffects effects_of(const OptionSettings& options) {
  // Filled by position: the order must match the fields of RunEffects.
  return {letter_on(options, 'N'), letter_on(options, 'W'), letter_on(options, 'X'),
          letter_on(options, 'L'), letter_on(options, 'U'), letter_on(options, 'F')};
}

}  // namespace queltrix
