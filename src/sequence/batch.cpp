#include "sequence/batch.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "driver/console.h"
#include "identify/header_capture.h"
#include "rename/rename_file.h"
#include "sequence/batch_lines.h"
#include "sequence/driver.h"
#include "sequence/list_reader.h"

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
  if (const std::string_view words = refusal_words(refusal); !words.empty()) {
    return std::string(words);
  }
  const std::string_view next = used_text(run.area.RENAME_BLOCK.NEW_NAME);
  const auto reached = batch.os.identity_of(next);
  if (reached && run.examined && *reached == run.examined->identity) {
    return "it already has its extension";
  }
  if (refusal == RenameRefusal::name_taken || batch.os.name_taken(next)) {
    return std::string(shown_new) + " exists";
  }
  return "the rename was refused";
}

// The line of a run that ended as the outcome says; counts it.
std::string outcome_line(BatchState& batch, const Run& run, const RunOutcome& outcome,
                         std::string_view shown, std::string_view shown_directory) {
  const bool dry = batch.effects.no_change;
  Tally& tally = batch.tally;
  std::string line(shown);
  switch (outcome.status) {
    case STATUS_NO_MATCH:
      ++tally.not_recognised;
      return line + " not recognised";
    case STATUS_RUN_ERROR:
      ++tally.run_errors;
      return run_error_line(shown, run.error_number);
    default:
      break;
  }
  RenameRefusal refusal = outcome.refusal;
  std::string shown_new =
      std::string(shown_directory) + shown_name(used_text(run.area.RENAME_BLOCK.NEW_NAME));
  if (dry && refusal == RenameRefusal::none && !batch.would_take.insert(shown_new).second) {
    refusal = RenameRefusal::name_taken;  // an earlier entry would take it
  }
  if (refusal == RenameRefusal::none) {
    ++tally.renamed;
    return line + (dry ? " would change to " : " changed to ") + shown_new;
  }
  ++tally.not_changed;
  return line + (dry ? " would not change: " : " not changed: ") +
         refusal_reason(batch, run, refusal, shown_new);
}

// One listed name: its directory, its run, its line and the lines the run
// held. Returns false when the batch must stop: the log failed or an
// interrupt came.
bool take_name(BatchState& batch, const std::string& name, bool too_long) {
  const std::string shown = shown_name(name);
  const ListedName listed = split_listed_name(name);
  std::optional<std::uint8_t> refused;
  if (too_long || has_control_character(name)) {
    refused = ERROR_BAD_NAME;
  } else if (const std::uint16_t error = batch.directory.enter(listed.directory); error != OS_OK) {
    refused = open_error_number(error);
  }
  if (refused) {
    ++batch.tally.names;
    ++batch.tally.run_errors;
    return batch.log.line(run_error_line(shown, *refused));
  }

  Run run(batch.os, RunRole::batch_member);
  run.options = batch.program.options;
  prepare_data_area(run.area);
  keep_argument(listed.own_name, run.COMMAND_TEXT);
  const RunOutcome outcome = run_one(run, batch.effects);
  if (run.device_handle != NO_HANDLE) {
    batch.os.close(run.device_handle);  // nothing of a run outlives it in a batch
  }
  if (outcome.status == STATUS_INTERRUPTED) {
    // The file was left as it was: it counts with the names left untouched.
    batch.interrupted = true;
    batch.name_in_hand_untouched = true;
    return false;
  }
  ++batch.tally.names;
  bool written =
      batch.log.line(outcome_line(batch, run, outcome, shown, shown_name(listed.directory)));
  for (const std::string& held : run.held_lines) {
    written = written && batch.log.line(held);
  }
  return written;
}

// After an interrupt the rest of the list is only counted, with the name in
// hand when its run was left as it was; a second interrupt stops the count.
void count_untouched(BatchState& batch, ListReader& reader) {
  std::string name;
  std::uint64_t untouched = batch.name_in_hand_untouched ? 1 : 0;
  while (!batch.os.take_interrupt_request() && reader.next(name) == ListReader::Next::name) {
    ++untouched;
  }
  batch.tally.untouched = untouched;
  batch.tally.names += untouched;
}

}  // namespace

std::uint16_t DirectoryInHand::enter(std::string_view directory) {
  if (directory != directory_) {
    directory_.assign(directory);
    error_ = os_.enter_directory(directory);
  }
  return error_;
}

ListedName split_listed_name(std::string_view name) {
  const auto separator = name.find_last_of("\\/");
  if (separator == std::string_view::npos) {
    return {{}, name};
  }
  return {name.substr(0, separator + 1), name.substr(separator + 1)};
}

bool open_the_list(Run& program) {
  // What follows the option groups, without the blank appended to it.
  const CommandText& kept = program.COMMAND_TEXT;
  if (kept.remaining <= 1) {
    return true;
  }
  const std::string_view path(kept.text.data() + kept.next, kept.remaining - 1u);
  const std::uint16_t error = program.os.open_list(path);
  if (error != OS_OK) {
    RUN_ERROR(program, open_error_number(error));
    return false;
  }
  return true;
}

std::uint8_t run_batch(Run& program, const RunEffects& effects) {
  DataArea& area = program.area;
  if (!DISPLAY_LINE(program, area.BANNER.data(), area.BANNER.size()) || !open_the_list(program)) {
    return *program.ending;
  }
  BatchState batch(program, effects);
  ListReader reader(program.os, program.os.path_limit());
  std::string name;
  ListReader::Next next = ListReader::Next::end;
  while ((next = reader.next(name)) == ListReader::Next::name) {
    if (!take_name(batch, name, reader.too_long())) {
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
  batch.os.enter_directory({});
  batch.log.line(summary_line(batch.tally, effects.no_change, batch.interrupted));
  if (next == ListReader::Next::read_error) {
    RUN_ERROR(program, ERROR_OTHER);
    return *program.ending;
  }
  if (batch.interrupted) {
    return STATUS_INTERRUPTED;
  }
  return batch.log.failed() || batch.tally.run_errors > 0 ? STATUS_RUN_ERROR : STATUS_RENAMED;
}

}  // namespace queltrix
