/*
 * Turns option settings into the effects a run obeys, and spells out as text which settings have
 * an effect and which do not. One table pairs each letter with its field of RunEffects, and the
 * functions that translate or list letters share it, so a letter entered there is honoured and no
 * longer reported as idle.
 */
#include "sequence/run_effects.h"

#include <algorithm>
#include <array>
#include <utility>

namespace queltrix {
namespace {

// The letters a run reads, each with what it changes. Every other setting is
// recorded and read by nothing.
constexpr std::array<std::pair<char, bool RunEffects::*>, 6> LETTER_EFFECTS = {{
    {'N', &RunEffects::no_change},
    {'W', &RunEffects::why},
    {'X', &RunEffects::extended},
    {'L', &RunEffects::list},
    {'U', &RunEffects::undo},
    {'F', &RunEffects::whole_names},
}};

// The letter must be a capital, since its distance from 'A' is the index: 'A' reads 0 and 'N'
// reads 13.
bool letter_on(const OptionSettings& options, char letter) {
  return options.letters[static_cast<std::size_t>(letter - 'A')] != 0;
}

bool has_effect(char letter) {
  return std::any_of(LETTER_EFFECTS.begin(), LETTER_EFFECTS.end(),
                     [&](const auto& entry) { return entry.first == letter; });
}

}  // namespace

RunEffects effects_of(const OptionSettings& options) {
  RunEffects effects;
  for (const auto& [letter, effect] : LETTER_EFFECTS) {
    effects.*effect = letter_on(options, letter);
  }
  return effects;
}

void turn_off_whole_names(OptionSettings& options) {
  options.letters[static_cast<std::size_t>('F' - 'A')] = 0;
}

std::string settings_without_effect(const OptionSettings& options) {
  std::string settings;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // D has a field of its own, so its place in letters is not consulted here.
    const bool on = letter == 'D' ? options.d_setting : letter_on(options, letter);
    if (on && !has_effect(letter)) {
      settings += letter;
    }
  }
  for (std::size_t digit = 0; digit < options.numbered.size(); ++digit) {
    if (options.numbered[digit]) {
      settings += static_cast<char>('0' + digit);
    }
  }
  return settings;
}

std::string letters_with_effect() {
  std::string letters;
  for (const auto& entry : LETTER_EFFECTS) {
    letters += entry.first;
  }
  return letters;
}

}  // namespace queltrix
