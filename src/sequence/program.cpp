#include "sequence/program.h"

#include <algorithm>
#include <string>
#include <vector>

#include "sequence/batch.h"
#include "sequence/terminal_notes.h"
#include "sequence/undo.h"
#include "sequence/usage.h"

namespace queltrix {
namespace {

void start_up(Run& run) {
  run.os.install_interrupt_handler();
  run.command_line = run.os.command_text();
  CAPTURE_COMMAND_TEXT(run.command_line, run.COMMAND_TEXT, run.options);
  prepare_data_area(run.area);
}

// Under whole names every argument after the option groups is a name.
std::vector<std::string> names_given(OsServices& os) {
  std::vector<std::string> words = os.arguments();
  const auto first = std::find_if_not(words.begin(), words.end(), is_option_groups);
  words.erase(words.begin(), first);
  return words;
}

}  // namespace

std::uint8_t run_program(Run& run) {
  start_up(run);
  warn_of_settings_without_effect(run);
  const RunEffects effects = effects_of(run.options);
  if (effects.whole_names) {
    // One choice for the whole run: names are the host's whole paths.
    run.os.take_names_whole();
    run.whole.on = true;
  }
  if (effects.undo) {
    return run_undo(run, effects);
  }
  if (effects.list) {
    return run_batch(run, effects);
  }
  if (effects.whole_names) {
    const std::vector<std::string> names = names_given(run.os);
    if (names.size() >= 2) {
      return run_batch(run, effects, &names);  // several names: a batch over them
    }
    run.whole.name = names.empty() ? std::string() : names.front();
  }
  const std::uint8_t status = run_one(run, effects).status;
  offer_usage(run);
  hint_at_whole_names(run, effects);
  return status;
}

}  // namespace queltrix
