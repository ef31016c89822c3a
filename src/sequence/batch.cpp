#include "sequence/batch.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "rename/rename_file.h"
#include "run/console.h"
#include "run/errors.h"
#include "run/report_words.h"
#include "sequence/batch_lines.h"
#include "sequence/list_reader.h"
#include "sequence/run_one.h"

namespace queltrix {
namespace {

// The batch as it goes: the directory its runs happen in, the names a dry run
// would take, the counts.
struct BatchState {
  BatchState(Run& run, const RunEffects& run_effects)
      : program(run),
        os(run.os),
        effects(run_effects),
        log(run.os),
        progress(run.os),
        directory(run.os) {}

  Run& program;
  OsServices& os;
  const RunEffects& effects;
  BatchLog log;
  Progress progress;
  Tally tally;
  DirectoryInHand directory;
  // A dry run keeps only the names its own entries would take.
  std::unordered_set<std::string> would_take;
  bool interrupted = false;
  bool name_in_hand_untouched = false;
};

// Why a rename that was decided on did not happen, or would not.
std::string refusal_reason(BatchState& batch, const Run& run, RenameRefusal refusal,
                           std::string_view shown_new) {
  if (const std::string_view said = refusal_words(refusal); !said.empty()) {
    return std::string(said);
  }
  const std::string_view next = used_text(run.area.RENAME_BLOCK.NEW_NAME);
  const auto reached = batch.os.identity_of(next);
  if (reached && run.examined && *reached == run.examined->identity) {
    return "it already has its extension";
  }
  if (refusal == RenameRefusal::name_taken || batch.os.name_taken(next)) {
    return std::string(shown_new) + std::string(words::EXISTS);
  }
  return "the rename was refused";
}

// What a run that ended as the outcome says comes to in the batch: a dry run
// counts the names its own earlier entries would take.
enum class Outcome { renamed, not_recognised, not_changed, run_error };
struct Decided {
  Outcome outcome;
  RenameRefusal refusal = RenameRefusal::none;
};

Decided outcome_of(BatchState& batch, const RunOutcome& run_outcome, const std::string& shown_new) {
  switch (run_outcome.status) {
    case STATUS_NO_MATCH:
      return {Outcome::not_recognised};
    case STATUS_RUN_ERROR:
      return {Outcome::run_error};
    default:
      break;
  }
  RenameRefusal refusal = run_outcome.refusal;
  if (batch.effects.no_change && refusal == RenameRefusal::none &&
      !batch.would_take.insert(shown_new).second) {
    refusal = RenameRefusal::name_taken;  // an earlier entry would take it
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
                         std::string_view shown, const std::string& shown_new) {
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
         refusal_reason(batch, run, decided.refusal, shown_new);
}

// One listed name: its directory, its run, its line and the lines the run
// held. Returns false when the batch must stop: the log failed or an
// interrupt came.
bool take_name(BatchState& batch, const ListEntry& entry) {
  const std::string_view name = entry.text;
  const std::string shown = shown_name(name);
  const ListedName listed = split_listed_name(name);
  std::optional<std::uint8_t> refused;
  if (entry.too_long || has_control_character(name)) {
    refused = ERROR_BAD_NAME;
  } else if (const std::uint16_t error = batch.directory.enter(listed.directory); error != OS_OK) {
    refused = open_error_number(error);
  }
  if (refused) {
    ++batch.tally.names;
    ++batch.tally.run_errors;
    return batch.log.line(run_error_line(shown, *refused));
  }

  HeldLines notes;
  Run run(batch.os, notes);
  run.options = batch.program.options;
  prepare_data_area(run.area);
  keep_argument(listed.own_name, run.COMMAND_TEXT);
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
  ++batch.tally.names;
  const std::string shown_new = std::string(shown_name(listed.directory)) +
                                shown_name(used_text(run.area.RENAME_BLOCK.NEW_NAME));
  const Decided decided = outcome_of(batch, run_outcome, shown_new);
  count(batch.tally, decided.outcome);
  bool written = batch.log.line(outcome_line(batch, run, decided, shown, shown_new));
  for (const std::string& note : notes.notes) {
    written = written && batch.log.line(note);
  }
  return written;
}

// After an interrupt the rest of the list is only counted, with the name in
// hand when its run was left as it was; a second interrupt stops the count.
void count_untouched(BatchState& batch, ListReader& reader) {
  std::uint64_t untouched = batch.name_in_hand_untouched ? 1 : 0;
  while (!batch.os.take_interrupt_request() && reader.next().kind == ListEntry::Kind::name) {
    ++untouched;
  }
  batch.tally.untouched = untouched;
  batch.tally.names += untouched;
}

}  // namespace

std::uint8_t run_batch(Run& program, const RunEffects& effects) {
  DataArea& area = program.area;
  if (!DISPLAY_LINE(program, area.BANNER.data(), area.BANNER.size()) || !open_the_list(program)) {
    return *program.ending;
  }
  BatchState batch(program, effects);
  ListReader reader(program.os, program.os.path_limit());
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
  if (batch.interrupted) {
    count_untouched(batch, reader);
  }
  batch.progress.clear();
  const std::uint8_t status =
      finish_the_log(batch.os, batch.log, batch.tally, effects.no_change, batch.interrupted);
  if (entry.kind == ListEntry::Kind::read_error) {
    RUN_ERROR(program, ERROR_OTHER);
    return *program.ending;
  }
  return status;
}

}  // namespace queltrix
