#include "sequence/batch.h"

#include <optional>
#include <string>

#include "rename/rename_file.h"
#include "rename/target_name.h"
#include "run/console.h"
#include "run/errors.h"
#include "run/report_words.h"
#include "sequence/batch_lines.h"
#include "sequence/dry_run_names.h"
#include "sequence/list_reader.h"
#include "sequence/run_one.h"

namespace queltrix {
namespace {

// The batch as it goes: the directory its runs happen in, what a dry run's
// earlier entries would have done, the counts.
struct BatchState {
  BatchState(Run& run, const RunEffects& run_effects)
      : program(run),
        os(run.os),
        effects(run_effects),
        log(run.os),
        progress(run.os, run_effects.no_change),
        directory(run.os) {}

  Run& program;
  OsServices& os;
  const RunEffects& effects;
  BatchLog log;
  Progress progress;
  Tally tally;
  DirectoryInHand directory;
  DryRunNames dry_names;
  bool interrupted = false;
  bool name_in_hand_untouched = false;
  bool out_of_memory = false;
};

// What a run that ended as the outcome says comes to in the batch.
enum class Outcome { renamed, not_recognised, not_changed, run_error };
struct Decided {
  Outcome outcome;
  RenameRefusal refusal = RenameRefusal::none;
};

// The directory a dry run keeps its names under; none when the host cannot
// tell it, and the dry run then goes by the disk alone.
std::optional<std::uint32_t> dry_run_directory(BatchState& batch) {
  if (!batch.effects.no_change) {
    return std::nullopt;
  }
  const auto identity = batch.directory.identity();
  return identity ? std::optional(batch.dry_names.directory_number(*identity)) : std::nullopt;
}

// Why a rename that was decided on did not happen, or would not.
std::string refusal_reason(BatchState& batch, const Run& run, RenameRefusal refusal,
                           std::string_view own_name, std::string_view shown_new) {
  if (const std::string_view said = refusal_words(refusal); !said.empty()) {
    return std::string(said);
  }
  const std::string_view next = new_name(run);
  if (batch.os.name_key(next) == batch.os.name_key(own_name)) {
    return "it already has its extension";
  }
  if (refusal == RenameRefusal::name_taken || batch.os.name_taken(next)) {
    return std::string(shown_new) + std::string(words::EXISTS);
  }
  return "the rename was refused";
}

Decided outcome_of(BatchState& batch, const Run& run, const RunOutcome& run_outcome,
                   std::optional<std::uint32_t> directory, std::string_view own_name) {
  switch (run_outcome.status) {
    case STATUS_NO_MATCH:
      return {Outcome::not_recognised};
    case STATUS_RUN_ERROR:
      return {Outcome::run_error};
    default:
      break;
  }
  RenameRefusal refusal = run_outcome.refusal;
  const bool decided = refusal == RenameRefusal::none || refusal == RenameRefusal::name_taken;
  if (directory && decided) {
    const std::string_view next = new_name(run);
    // Taken as the real run would find it: by what earlier entries would put
    // there or free, else as the disk has it.
    if (batch.dry_names.taken(*directory, batch.os.name_key(next))
            .value_or(refusal == RenameRefusal::name_taken)) {
      refusal = RenameRefusal::name_taken;
    } else {
      refusal = RenameRefusal::none;
      if (!batch.dry_names.rename(*directory, batch.os.name_key(own_name),
                                  batch.os.name_key(next))) {
        batch.out_of_memory = true;
      }
    }
  }
  return {refusal == RenameRefusal::none ? Outcome::renamed : Outcome::not_changed, refusal};
}

void count(Tally& tally, Outcome outcome) {
  switch (outcome) {
    case Outcome::renamed:
      ++tally.renamed;
      break;
    case Outcome::not_recognised:
      ++tally.not_recognised;
      break;
    case Outcome::not_changed:
      ++tally.not_changed;
      break;
    case Outcome::run_error:
      ++tally.run_errors;
      break;
  }
}

// The run's line in the log.
std::string outcome_line(BatchState& batch, const Run& run, const Decided& decided,
                         std::string_view own_name, std::string_view shown,
                         const std::string& shown_new) {
  const bool dry = batch.effects.no_change;
  switch (decided.outcome) {
    case Outcome::not_recognised:
      return std::string(shown) + std::string(words::NOT_RECOGNISED);
    case Outcome::run_error:
      return run_error_line(shown, run.error_number);
    case Outcome::renamed:
      return std::string(shown) + std::string(dry ? words::WOULD_CHANGE_TO : words::CHANGED_TO) +
             shown_new;
    case Outcome::not_changed:
      break;
  }
  return std::string(shown) + std::string(dry ? words::WOULD_NOT_CHANGE : words::NOT_CHANGED) +
         refusal_reason(batch, run, decided.refusal, own_name, shown_new);
}

// The number of the run error a listed name gets before any run, if any.
std::optional<std::uint8_t> refusal_of(BatchState& batch, const ListEntry& entry,
                                       const ListedName& listed) {
  const bool whole = batch.program.whole.on;
  if (entry.too_long || has_control_character(entry.text) ||
      (!whole && !reaches_the_run_whole(listed.own_name))) {
    return ERROR_BAD_NAME;
  }
  if (const std::uint16_t error = batch.directory.enter(listed.directory); error != OS_OK) {
    return open_error_number(error);
  }
  return std::nullopt;
}

bool write_run_error(BatchState& batch, std::string_view shown, std::uint8_t number) {
  ++batch.tally.names;
  ++batch.tally.run_errors;
  return batch.log.line(run_error_line(shown, number));
}

// One listed name: its directory, its run, its line and the lines the run
// held. Returns false when the batch must stop: the log failed, an interrupt
// came, or memory ran out.
bool take_name(BatchState& batch, const ListEntry& entry) {
  const std::string shown = shown_name(entry.text);
  const ListedName listed = split_listed_name(entry.text, batch.os.name_separators());
  if (const auto refused = refusal_of(batch, entry, listed)) {
    return write_run_error(batch, shown, *refused);
  }
  // A dry run reads the file where its earlier entries would have left it;
  // a name they would have freed holds no file, as the real open would find.
  const std::optional<std::uint32_t> directory = dry_run_directory(batch);
  std::string read_name(listed.own_name);
  if (directory) {
    const auto looked = batch.dry_names.look(*directory, batch.os.name_key(listed.own_name));
    if (looked.state == DryRunNames::State::freed) {
      return write_run_error(batch, shown, ERROR_FILE_NOT_FOUND);
    }
    if (looked.state == DryRunNames::State::holds) {
      read_name.assign(looked.held);
    }
  }

  HeldLines notes;
  Run run(batch.os, notes);
  run.options = batch.program.options;
  prepare_data_area(run.area);
  keep_argument(read_name, run.COMMAND_TEXT);
  run.whole.on = batch.program.whole.on;
  run.whole.name = read_name;
  const RunOutcome run_outcome = run_one(run, batch.effects);
  if (run.device_handle != NO_HANDLE) {
    batch.os.close(run.device_handle);  // nothing of a run outlives it in a batch
  }
  if (run_outcome.status == STATUS_INTERRUPTED) {
    // The file was left as it was: it counts with the names left untouched.
    batch.interrupted = true;
    batch.name_in_hand_untouched = true;
    return false;
  }
  if (run_outcome.status == STATUS_RUN_ERROR && run.error_number == ERROR_NO_MEMORY) {
    batch.out_of_memory = true;  // not the file's error: the batch stops here
    return false;
  }
  ++batch.tally.names;
  const std::string shown_new =
      std::string(shown_name(listed.directory)) + shown_name(new_name(run));
  const Decided decided = outcome_of(batch, run, run_outcome, directory, listed.own_name);
  count(batch.tally, decided.outcome);
  bool written =
      batch.log.line(outcome_line(batch, run, decided, listed.own_name, shown, shown_new));
  for (const std::string& note : notes.notes) {
    written = written && batch.log.line(note);
  }
  return written && !batch.out_of_memory;
}

// After an interrupt the rest of the list is only counted, with the name in
// hand when its run was left as it was; a second interrupt stops the count.
// The rest of a list still coming through a pipe or from a terminal is not
// waited for: it is not counted.
void count_untouched(BatchState& batch, NameSource& reader) {
  std::uint64_t untouched = batch.name_in_hand_untouched ? 1 : 0;
  while (reader.rest_is_at_hand() && !batch.os.take_interrupt_request() &&
         reader.next().kind == ListEntry::Kind::name) {
    ++untouched;
  }
  batch.tally.untouched = untouched;
  batch.tally.names += untouched;
}

}  // namespace

std::uint8_t run_batch(Run& program, const RunEffects& effects,
                       const std::vector<std::string>* names) {
  BatchState batch(program, effects);
  // No rename is made that no log would record: the banner is the log's
  // first line.
  if (!batch.log.banner(as_text(program.area.BANNER))) {
    return STATUS_RUN_ERROR;
  }
  if (program.os.take_interrupt_request()) {
    return STATUS_INTERRUPTED;
  }
  if (names == nullptr && !open_the_list(program)) {
    return *program.ending;
  }
  if (names == nullptr && program.os.list_is_standard_output()) {
    batch.log.line("The list is the file this run writes to: nothing was changed");
    return STATUS_RUN_ERROR;
  }
  batch.progress.start();
  std::optional<ListReader> list;
  std::optional<ArgumentNames> arguments;
  if (names != nullptr) {
    arguments.emplace(*names);
  } else {
    list.emplace(program.os, program.os.path_limit());
  }
  NameSource& reader = arguments ? static_cast<NameSource&>(*arguments) : *list;
  ListEntry entry;
  while ((entry = reader.next()).kind == ListEntry::Kind::name) {
    if (!take_name(batch, entry)) {
      break;
    }
    if (program.os.take_interrupt_request()) {
      batch.interrupted = true;
      break;
    }
    batch.progress.update(batch.tally, reader.bytes_read());
  }
  if (entry.kind == ListEntry::Kind::interrupted) {
    program.os.take_interrupt_request();
    batch.interrupted = true;  // while the list was awaited: nothing is in hand
  } else if (batch.interrupted) {
    count_untouched(batch, reader);
  }
  batch.progress.clear();
  if (list && list->form_unclear()) {
    batch.log.line("The list could be UTF-16 or names ended by NUL: nothing was changed");
  }
  if (batch.out_of_memory) {
    batch.log.line("Out of memory: the batch stops here");
  }
  const std::uint8_t status =
      finish_the_log(batch.os, batch.log, batch.tally, effects.no_change, batch.interrupted);
  if (entry.kind == ListEntry::Kind::read_error) {
    RUN_ERROR(program, ERROR_OTHER);
    return *program.ending;
  }
  return batch.out_of_memory ? STATUS_RUN_ERROR : status;
}

}  // namespace queltrix
