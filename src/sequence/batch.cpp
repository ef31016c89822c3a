#include "sequence/batch.h"

#include <optional>
#include <string>

#include "identify/name_rules.h"
#include "rename/rename_file.h"
#include "rename/target_name.h"
#include "run/console.h"
#include "run/errors.h"
#include "run/report_words.h"
#include "sequence/batch_log.h"
#include "sequence/dry_run_names.h"
#include "sequence/list_reader.h"
#include "sequence/listed_names.h"
#include "sequence/progress.h"
#include "sequence/read_ahead.h"
#include "sequence/run_one.h"
#include "shared/control_characters.h"

namespace queltrix {
namespace {

// The batch as it goes: the directory its runs happen in, what a dry run's
// earlier entries would have done, the counts.
struct BatchState {
  BatchState(Run& batch_run, const RunEffects& run_effects)
      : run(batch_run),
        os(batch_run.os),
        naming(*batch_run.naming),
        effects(run_effects),
        log(batch_run.os, naming.pads_lines),
        progress(batch_run.os, run_effects.no_change),
        directory(batch_run.os, naming.form),
        window(batch_run.os, naming, run_effects, batch_run.options) {}

  Run& run;  // the batch's own: its banner, command line and settings
  OsServices& os;
  const Naming& naming;
  const RunEffects& effects;
  BatchLog log;
  Progress progress;
  Tally tally;
  DirectoryInHand directory;
  DryRunNames dry_names;
  bool interrupted = false;
  bool name_in_hand_untouched = false;
  bool out_of_memory = false;
  ReadAhead window;  // the names next in the list, some of them read already
};

// A name as the host compares names of the batch's form.
std::string key_of(BatchState& batch, std::string_view name) {
  return batch.os.name_key(name, batch.naming.form);
}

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

// Whether a name an earlier entry would free still reaches, on disk, an
// entry that no earlier entry would rename away. Where names have no case a
// directory can still hold two entries of one key: Wine on a Linux file
// system has them (and finds the exact spelling first, then any other), and
// so has an NTFS directory with case sensitivity turned on (which Windows
// looks up by the exact spelling alone). The real run then meets the one
// left. Where the name's own spelling reaches the entry renamed away, an
// entry of another spelling left beside it is not seen: the name counts as
// free.
bool left_in_place(BatchState& batch, std::string_view name) {
  if (const auto reached = batch.os.identity_of(name, batch.naming.form)) {
    return !batch.dry_names.moved(*reached);
  }
  return batch.os.name_taken(name, batch.naming.form);  // a directory, a device
}

// Why a rename that was decided on did not happen, or would not.
std::string refusal_reason(BatchState& batch, const Run& member, RenameRefusal refusal,
                           std::string_view own_name, std::string_view shown_new) {
  if (const std::string_view said = refusal_words(refusal); !said.empty()) {
    return std::string(said);
  }
  if (refusal == RenameRefusal::left_alone) {
    return member.left_alone_because;
  }
  const std::string_view next = batch.naming.new_name(member);
  if (key_of(batch, next) == key_of(batch, own_name)) {
    return std::string(words::HAS_ITS_EXTENSION);
  }
  if (refusal == RenameRefusal::name_taken || batch.os.name_taken(next, batch.naming.form)) {
    return std::string(shown_new) + std::string(words::EXISTS);
  }
  return std::string(words::RENAME_REFUSED);
}

Decided outcome_of(BatchState& batch, const Run& member, const RunOutcome& run_outcome,
                   std::optional<std::uint32_t> directory, std::string_view own_name,
                   std::string_view read_name) {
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
  if (directory && decided && member.examined) {
    const std::string_view next = batch.naming.new_name(member);
    // Taken as the real run would find it: by what earlier entries would put
    // there or free, else as the disk has it.
    const std::optional<bool> taken = batch.dry_names.taken(*directory, key_of(batch, next));
    if (taken ? *taken || left_in_place(batch, next) : refusal == RenameRefusal::name_taken) {
      refusal = RenameRefusal::name_taken;
    } else {
      refusal = RenameRefusal::none;
      if (!batch.dry_names.rename(*directory, key_of(batch, own_name), key_of(batch, next),
                                  read_name, member.examined->identity)) {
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
std::string outcome_line(BatchState& batch, const Run& member, const Decided& decided,
                         std::string_view own_name, std::string_view shown,
                         const std::string& shown_new) {
  const bool dry = batch.effects.no_change;
  switch (decided.outcome) {
    case Outcome::not_recognised:
      return std::string(shown) + std::string(words::NOT_RECOGNISED);
    case Outcome::run_error:
      return run_error_line(shown, member.error_number);
    case Outcome::renamed:
      return std::string(shown) + std::string(dry ? words::WOULD_CHANGE_TO : words::CHANGED_TO) +
             shown_new;
    case Outcome::not_changed:
      break;
  }
  return std::string(shown) + std::string(dry ? words::WOULD_NOT_CHANGE : words::NOT_CHANGED) +
         refusal_reason(batch, member, decided.refusal, own_name, shown_new);
}

// Whether a listed name goes to a run at all: the batch takes it whole.
bool reaches_a_run(BatchState& batch, const ListEntry& entry, const ListedName& listed) {
  return !entry.too_long && !entry.undecodable && !has_whole_name_control(entry.text) &&
         batch.naming.reaches_a_run(batch.os, entry.text, listed.own_name);
}

// The number of the run error a listed name gets before any run, if any.
std::optional<std::uint8_t> error_before_its_run(BatchState& batch, const ListEntry& entry,
                                                 const ListedName& listed) {
  if (!reaches_a_run(batch, entry, listed)) {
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

// The member's run. Where a reader captured the header of the very name it
// reads and no rename since touched it, that capture is the run's: the
// checkpoint of its requests is made here, in list order.
RunOutcome run_member(BatchState& batch, Run& member, WindowEntry& entry,
                      bool reads_the_listed_name) {
  if (!begin_run(member, batch.effects)) {
    return finish_run(member, batch.effects);
  }
  if (reads_the_listed_name && batch.window.capture_stands(entry)) {
    static_cast<RunState&>(member) = std::move(static_cast<RunState&>(*entry.captured));
    if (!member.ended()) {
      interrupt_checkpoint(member);
    }
  } else {
    capture_run_header(member);
  }
  return finish_run(member, batch.effects);
}

// One listed name: its directory, its run, its line and the lines the run
// held. Returns false when the batch must stop: the log failed, an interrupt
// came, or memory ran out.
bool take_name(BatchState& batch, WindowEntry& in_window) {
  const ListEntry entry = in_window.entry();
  const std::string shown = shown_name(entry.text);
  const ListedName listed = split_listed_name(entry.text, batch.naming.separators(batch.os));
  if (const auto refused = error_before_its_run(batch, entry, listed)) {
    return write_run_error(batch, shown, *refused);
  }
  // A dry run reads the file where its earlier entries would have left it;
  // a name they would have freed holds no file, as the real open would find,
  // unless another entry of its key is left there.
  const std::optional<std::uint32_t> directory = dry_run_directory(batch);
  std::string read_name(listed.own_name);
  if (directory) {
    const auto looked = batch.dry_names.look(*directory, key_of(batch, listed.own_name));
    if (looked.state == DryRunNames::State::freed && !left_in_place(batch, listed.own_name)) {
      return write_run_error(batch, shown, ERROR_FILE_NOT_FOUND);
    }
    if (looked.state == DryRunNames::State::holds) {
      read_name.assign(looked.held);
    }
    // A link whose way leads through a name an earlier entry would free
    // leads nowhere in the real run.
    for (const OsServices::LinkStep& step : batch.os.links_followed(read_name, batch.naming.form)) {
      const std::uint32_t there = batch.dry_names.directory_number(step.directory);
      if (batch.dry_names.look(there, key_of(batch, step.own_name)).state ==
          DryRunNames::State::freed) {
        return write_run_error(batch, shown, ERROR_FILE_NOT_FOUND);
      }
    }
  }

  HeldLines notes;
  Run member(batch.os, notes);
  member.options = batch.run.options;
  member.spares_files_in_use = true;
  prepare_member_run(member, batch.naming, read_name);
  const RunOutcome run_outcome = run_member(batch, member, in_window, read_name == listed.own_name);
  if (member.device_handle != NO_HANDLE) {
    batch.os.close(member.device_handle);  // nothing of a run outlives it in a batch
  }
  if (run_outcome.status == STATUS_INTERRUPTED) {
    // The file was left as it was: it counts with the names left untouched.
    batch.interrupted = true;
    batch.name_in_hand_untouched = true;
    return false;
  }
  if (run_outcome.status == STATUS_RUN_ERROR && member.error_number == ERROR_NO_MEMORY) {
    batch.out_of_memory = true;  // not the file's error: the batch stops here
    return false;
  }
  ++batch.tally.names;
  const std::string shown_new =
      shown_name(listed.directory) + shown_name(batch.naming.new_name(member));
  const Decided decided =
      outcome_of(batch, member, run_outcome, directory, listed.own_name, read_name);
  // A rename asked for, done or refused, may have changed what a name read
  // ahead reaches.
  const bool rename_asked =
      run_outcome.status == STATUS_RENAMED || run_outcome.refusal == RenameRefusal::refused;
  if (!batch.effects.no_change && rename_asked && member.examined) {
    batch.window.renamed(member.examined->identity);
  }
  count(batch.tally, decided.outcome);
  bool written =
      batch.log.line(outcome_line(batch, member, decided, listed.own_name, shown, shown_new));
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
  // The names the window took are the list's next: counted where the rest
  // is, as the names held from a pipe are not.
  std::uint64_t untouched = batch.name_in_hand_untouched ? 1 : 0;
  if (reader.rest_is_at_hand()) {
    untouched += batch.window.size();
  }
  while (reader.rest_is_at_hand() && !batch.os.take_interrupt_request() &&
         reader.next().kind == ListEntry::Kind::name) {
    ++untouched;
  }
  batch.tally.untouched = untouched;
  batch.tally.names += untouched;
}

}  // namespace

std::uint8_t run_batch(Run& run, const RunEffects& effects, const std::vector<std::string>* names) {
  BatchState batch(run, effects);
  if (const auto ended = start_the_log(run, batch.log)) {
    return *ended;
  }
  if (names == nullptr) {
    if (const auto ended = open_the_list(run, batch.log, "list")) {
      return *ended;
    }
  }
  batch.progress.start();
  std::optional<ListReader> list;
  std::optional<ArgumentNames> arguments;
  if (names != nullptr) {
    arguments.emplace(*names);
  } else {
    list.emplace(run.os, run.os.path_limit());
  }
  NameSource& reader = arguments ? static_cast<NameSource&>(*arguments) : *list;
  ListEntry entry;
  for (bool list_ended = false;;) {
    // The window takes the names in hand; it waits on the list only when
    // it holds none, as a batch without it waits for each name.
    while (!list_ended && batch.window.takes_names() &&
           (batch.window.empty() || reader.name_at_hand())) {
      entry = reader.next();
      if (entry.kind != ListEntry::Kind::name) {
        list_ended = true;
        break;
      }
      const ListedName listed = split_listed_name(entry.text, batch.naming.separators(run.os));
      batch.window.admit(entry, listed, reaches_a_run(batch, entry, listed));
    }
    batch.window.hand_out();
    if (batch.window.empty()) {
      break;
    }
    const bool goes_on = take_name(batch, batch.window.front());
    batch.window.pop_front();
    if (!goes_on) {
      break;
    }
    if (run.os.take_interrupt_request()) {
      batch.interrupted = true;
      break;
    }
    batch.progress.update(batch.tally, reader.bytes_read());
  }
  batch.window.stop();
  if (entry.kind == ListEntry::Kind::interrupted) {
    run.os.take_interrupt_request();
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
      finish_the_log(batch.directory, batch.log, batch.tally, effects.no_change, batch.interrupted);
  if (entry.kind == ListEntry::Kind::read_error) {
    RUN_ERROR(run, ERROR_OTHER);
    return *run.ending;
  }
  return batch.out_of_memory ? STATUS_RUN_ERROR : status;
}

}  // namespace queltrix
