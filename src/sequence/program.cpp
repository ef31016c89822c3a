#include "sequence/program.h"

#include <string>
#include <utility>

#include "run/command_line.h"
#include "sequence/batch.h"
#include "sequence/naming.h"
#include "sequence/run_effects.h"
#include "sequence/terminal_notes.h"
#include "sequence/undo.h"
#include "sequence/usage.h"

namespace queltrix {
namespace {

// Whole names come as separate arguments, and a name may begin with what
// reads as option groups (a file "(-N)x.dat" that a glob puts first): only
// the arguments before the first name that are option groups and nothing
// else hold the settings, and the whole-names setting is on only where one
// of them turns it on. Where it is not, the run is the plain one, its
// settings read from the command text.
void read_settings_from_arguments(Run& run) {
  ArgumentsRead read = read_settings_then_names(run.os.arguments());
  if (!effects_of(read.settings).whole_names) {
    turn_off_whole_names(run.options);
    return;
  }
  run.options = read.settings;
  run.name_arguments = std::move(read.names);
}

void start_up(Run& run) {
  run.os.install_interrupt_handler();
  run.command_line = run.os.command_text();
  CAPTURE_COMMAND_TEXT(run.command_line, run.COMMAND_TEXT, run.options);
  if (effects_of(run.options).whole_names) {
    read_settings_from_arguments(run);
  }
  prepare_data_area(run.area);
}

}  // namespace

std::uint8_t run_program(Run& run) {
  start_up(run);
  warn_of_settings_without_effect(run);
  const RunEffects effects = effects_of(run.options);
  // One choice for every run of the program: how its names are read and made.
  run.naming = &naming_for(effects);
  if (effects.undo) {
    return run_undo(run, effects);
  }
  if (effects.list) {
    return run_batch(run, effects);
  }
  if (const auto names = run.naming->argument_names(run)) {
    if (names->size() >= 2) {
      return run_batch(run, effects, &*names);  // several names: a batch over them
    }
    run.whole.name = names->empty() ? std::string() : names->front();
  }
  const std::uint8_t status = run_one(run, effects).status;
  offer_usage(run);
  hint_at_whole_names(run);
  return status;
}

}  // namespace queltrix
