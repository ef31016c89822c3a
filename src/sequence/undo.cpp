#include "sequence/undo.h"

#include <algorithm>
#include <new>
#include <vector>

#include "run/console.h"
#include "run/errors.h"
#include "run/report_words.h"
#include "sequence/batch_log.h"
#include "sequence/dry_run_names.h"
#include "sequence/list_reader.h"
#include "sequence/listed_names.h"
#include "sequence/run_one.h"
#include "shared/control_characters.h"

namespace queltrix {
namespace {

struct UndoState {
  UndoState(OsServices& host, const Naming& run_naming, const RunEffects& run_effects)
      : os(host),
        naming(run_naming),
        effects(run_effects),
        dry(run_effects.no_change),
        log(host, run_naming.pads_lines),
        directory(host, run_naming.form) {}
  OsServices& os;
  const Naming& naming;
  const RunEffects& effects;
  bool dry;
  BatchLog log;
  Tally tally;
  DirectoryInHand directory;
  DryRunNames dry_names;
  bool out_of_memory = false;
};

// What became of one logged rename.
struct Undone {
  enum class Kind { renamed, old_name_exists, refused, in_use, run_error };
  Kind kind;
  std::uint8_t error_number = 0;
  FileUse use = FileUse::none;  // of a file in use
};

std::string key_of(const UndoState& undo, std::string_view name) {
  return undo.os.name_key(name, undo.naming.form);
}

// A name the batch would have taken: one that reaches its run as it stands,
// and by the name rules a file's name, not a device's.
bool batch_would_take(const UndoState& undo, std::string_view name, std::string_view own_name) {
  return undo.naming.reaches_a_run(undo.os, name, own_name) &&
         undo.naming.names_a_file(undo.os, own_name);
}

// Whether the file's content gives it the name, as a batch with or without
// the extended table would: a dry run of one name, in the directory entered.
bool content_gives(UndoState& undo, std::string_view file_at, std::string_view name) {
  for (const bool extended : {false, true}) {
    HeldLines notes;
    Run member(undo.os, notes);
    prepare_member_run(member, undo.naming, file_at);
    RunEffects effects;
    effects.no_change = true;
    effects.extended = extended;
    effects.whole_names = undo.effects.whole_names;
    const RunOutcome outcome = run_one(member, effects);
    if ((outcome.status == STATUS_RENAMED || outcome.status == STATUS_RENAME_REFUSED) &&
        undo.naming.new_name(member) == name) {
      return true;
    }
  }
  return false;
}

// Where a dry run's earlier entries would have left the names of the
// directory: NEW freed holds no file; NEW may hold a file still under
// another name on disk; OLD may be taken or freed.
struct DryRunView {
  std::optional<std::uint32_t> directory;
  std::string file_at;  // where NEW's file is on disk
  bool new_freed = false;
};

DryRunView dry_run_view(UndoState& undo, std::string_view new_name) {
  DryRunView view{std::nullopt, std::string(new_name)};
  if (!undo.dry) {
    return view;
  }
  const auto identity = undo.directory.identity();
  if (!identity) {
    return view;
  }
  view.directory = undo.dry_names.directory_number(*identity);
  const auto looked = undo.dry_names.look(*view.directory, key_of(undo, new_name));
  view.new_freed = looked.state == DryRunNames::State::freed;
  if (looked.state == DryRunNames::State::holds) {
    view.file_at.assign(looked.held);
  }
  return view;
}

bool old_name_taken(UndoState& undo, const DryRunView& view, std::string_view old_name) {
  if (view.directory) {
    if (const auto decided = undo.dry_names.taken(*view.directory, key_of(undo, old_name))) {
      return *decided;
    }
  }
  return undo.os.name_taken(old_name, undo.naming.form);
}

// NEW back to OLD in their directory: only where a batch or its undo could
// have made the rename, while NEW still names a regular file and OLD is free, never
// replacing.
Undone undo_rename(UndoState& undo, const LoggedRename& entry) {
  const std::string_view separators = undo.naming.separators(undo.os);
  const ListedName next = split_listed_name(entry.new_name, separators);
  const ListedName back = split_listed_name(entry.old_name, separators);
  const auto gives = [&](std::string_view from, std::string_view to) {
    return undo.naming.batch_gives(undo.os, from, to);
  };
  // A batch's line gave OLD its format's extension; an undo's line gave such
  // a name its old one back, and undoing it gives the extension again, which
  // the file's content must then give, as it did for the batch.
  // The split may have asked already; a line it took gives one way or the
  // other.
  const bool batch_line =
      entry.batch_line ? *entry.batch_line : gives(back.own_name, next.own_name);
  const bool undoes_an_undo =
      !batch_line && (entry.batch_line.has_value() || gives(next.own_name, back.own_name));
  if (!batch_would_take(undo, entry.new_name, next.own_name) ||
      !batch_would_take(undo, entry.old_name, back.own_name) || (!batch_line && !undoes_an_undo)) {
    return {Undone::Kind::run_error, ERROR_BAD_NAME};
  }
  if (const std::uint16_t error = undo.directory.enter(next.directory); error != OS_OK) {
    return {Undone::Kind::run_error, open_error_number(error)};
  }
  const DryRunView view = dry_run_view(undo, next.own_name);
  if (view.new_freed) {
    return {Undone::Kind::run_error, ERROR_FILE_NOT_FOUND};
  }
  const NameForm form = undo.naming.form;
  const auto file = undo.os.identity_of(view.file_at, form);
  if (!file) {
    // Nothing but a regular file is renamed back: a directory, a FIFO or a
    // device put under the name is not what the batch renamed.
    return {Undone::Kind::run_error,
            undo.os.name_taken(view.file_at, form) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND};
  }
  // The log the undo reads and the one it writes stay as they are.
  if (const FileUse use = undo.os.use_of(*file); use != FileUse::none) {
    return {Undone::Kind::in_use, 0, use};
  }
  if (!batch_line && !content_gives(undo, view.file_at, back.own_name)) {
    return {Undone::Kind::run_error, ERROR_BAD_NAME};
  }
  const bool taken = old_name_taken(undo, view, back.own_name);
  if (!taken && (undo.dry || undo.os.rename(next.own_name, back.own_name, form, std::nullopt))) {
    if (view.directory &&
        !undo.dry_names.rename(*view.directory, key_of(undo, next.own_name),
                               key_of(undo, back.own_name), view.file_at, *file)) {
      undo.out_of_memory = true;
    }
    return {Undone::Kind::renamed};
  }
  const bool exists = taken || undo.os.name_taken(back.own_name, form);
  return {exists ? Undone::Kind::old_name_exists : Undone::Kind::refused};
}

void count(Tally& tally, const Undone& undone) {
  switch (undone.kind) {
    case Undone::Kind::renamed:
      ++tally.renamed;
      break;
    case Undone::Kind::old_name_exists:
    case Undone::Kind::refused:
    case Undone::Kind::in_use:
      ++tally.not_changed;
      break;
    case Undone::Kind::run_error:
      ++tally.run_errors;
      break;
  }
}

std::string undo_line(const UndoState& undo, const LoggedRename& entry, const Undone& undone) {
  const std::string shown_new = shown_name(entry.new_name);
  const std::string shown_old = shown_name(entry.old_name);
  const auto said = [&](std::string_view done, std::string_view dry) {
    return shown_new + std::string(undo.dry ? dry : done);
  };
  switch (undone.kind) {
    case Undone::Kind::run_error:
      return run_error_line(shown_new, undone.error_number);
    case Undone::Kind::renamed:
      return said(words::CHANGED_TO, words::WOULD_CHANGE_TO) + shown_old;
    case Undone::Kind::old_name_exists:
      return said(words::NOT_CHANGED, words::WOULD_NOT_CHANGE) + shown_old +
             std::string(words::EXISTS);
    case Undone::Kind::in_use:
      return said(words::NOT_CHANGED, words::WOULD_NOT_CHANGE) +
             (undone.use == FileUse::list ? "it is the log this run reads"
                                          : "it is the log this run writes");
    case Undone::Kind::refused:
      break;
  }
  return said(words::NOT_CHANGED, words::WOULD_NOT_CHANGE) + std::string(words::RENAME_REFUSED);
}

// Every line a batch writes fits: two names of the host's longest path, a
// new name a few characters longer than its old one, and the words.
std::size_t longest_line(OsServices& os) {
  return 2 * (os.path_limit() + 16) + words::CHANGED_TO.size();
}

enum class LogRead { read, read_error, form_unclear, out_of_memory, interrupted };

// All of the log, read before anything is undone. A last line without its
// line end may have been cut by a killed run and is not taken.
LogRead read_the_log(Run& run, std::vector<LoggedRename>& entries, bool& held_anything) {
  ListReader reader(run.os, longest_line(run.os));
  const SplitTest test = run.naming->log_split(run.os);
  ListEntry line;
  try {
    while ((line = reader.next()).kind == ListEntry::Kind::name) {
      // A line that does not decode names no file the batch renamed.
      if (line.ended_in_full && !line.too_long && !line.undecodable) {
        if (auto entry = logged_rename(line.text, test)) {
          entries.push_back(std::move(*entry));
        }
      }
    }
  } catch (const std::bad_alloc&) {
    return LogRead::out_of_memory;
  }
  held_anything = reader.held_anything();
  switch (line.kind) {
    case ListEntry::Kind::read_error:
      return reader.form_unclear() ? LogRead::form_unclear : LogRead::read_error;
    case ListEntry::Kind::interrupted:
      return LogRead::interrupted;
    default:
      return LogRead::read;
  }
}

// Undoes the entries, last first, each with its line. Returns whether an
// interrupt stopped it.
bool undo_the_entries(UndoState& undo, const std::vector<LoggedRename>& entries) {
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    ++undo.tally.names;
    const Undone undone = undo_rename(undo, *entry);
    count(undo.tally, undone);
    if (!undo.log.line(undo_line(undo, *entry, undone)) || undo.out_of_memory) {
      break;
    }
    if (undo.os.take_interrupt_request()) {
      undo.tally.untouched = static_cast<std::uint64_t>(entries.rend() - entry) - 1;
      undo.tally.names += undo.tally.untouched;
      return true;
    }
  }
  return false;
}

// A line a batch or an undo writes for a name it did not rename: a name
// may hold the words " changed to ", and such a line records no rename.
bool reads_as_another_line(std::string_view line) {
  const std::string_view error = words::RUN_TIME_ERROR_NUMBER;
  const bool ends_in_run_error =
      line.size() >= error.size() + 3 &&
      line.substr(line.size() - error.size() - 3, error.size()) == error &&
      std::all_of(line.end() - 3, line.end(), [](char c) { return c >= '0' && c <= '9'; });
  return ends_in_run_error || line.ends_with(words::NOT_RECOGNISED) ||
         line.find(words::NOT_CHANGED) != std::string_view::npos ||
         line.find(words::WOULD_NOT_CHANGE) != std::string_view::npos ||
         line.find(words::WOULD_CHANGE_TO) != std::string_view::npos;
}

}  // namespace

namespace {

std::string_view without_blanks_at_end(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

std::optional<LoggedRename> rename_in_line(std::string_view line, const SplitTest& test);

}  // namespace

std::optional<LoggedRename> logged_rename(std::string_view line, const SplitTest& test) {
  if (test.padded) {
    return rename_in_line(without_blanks_at_end(line), test);
  }
  // An unpadded line ends where its last name ends, blanks and all; a line
  // padded to 79 by a log of padded lines is read without its padding.
  if (auto as_written = rename_in_line(line, test)) {
    return as_written;
  }
  const std::string_view unpadded = without_blanks_at_end(line);
  return unpadded.size() < line.size() ? rename_in_line(unpadded, test) : std::nullopt;
}

namespace {

std::optional<LoggedRename> rename_in_line(std::string_view line, const SplitTest& test) {
  // A name may hold the words itself: the split is where both sides name the
  // same directory, as every line of a rename does.
  const std::string_view changed_to = words::CHANGED_TO;
  // A line of the form whose names no split makes a rename of (an edited
  // line) is still taken: its undo then refuses it with 004, as an 8.3
  // log's line is refused.
  std::optional<LoggedRename> of_the_form;
  for (auto at = line.find(changed_to); at != std::string_view::npos;
       at = line.find(changed_to, at + 1)) {
    const std::string_view old_name = line.substr(0, at);
    const std::string_view new_name = line.substr(at + changed_to.size());
    const ListedName a = split_listed_name(old_name, test.separators);
    const ListedName b = split_listed_name(new_name, test.separators);
    if (a.own_name.empty() || b.own_name.empty() || a.directory != b.directory ||
        has_control_character(line)) {
      continue;
    }
    if (!test.renames) {
      return LoggedRename{std::string(old_name), std::string(new_name)};
    }
    const bool batch_line = test.renames(a.own_name, b.own_name);
    if (batch_line || test.renames(b.own_name, a.own_name)) {
      return LoggedRename{std::string(old_name), std::string(new_name), batch_line};
    }
    if (!of_the_form && !reads_as_another_line(line)) {
      of_the_form = LoggedRename{std::string(old_name), std::string(new_name), std::nullopt};
    }
  }
  return of_the_form;
}

}  // namespace

std::uint8_t run_undo(Run& run, const RunEffects& effects) {
  UndoState undo(run.os, *run.naming, effects);
  if (const auto ended = start_the_log(run, undo.log)) {
    return *ended;
  }
  if (effects.list) {
    undo.log.line("The settings L and U do not go together: nothing was changed");
    return STATUS_RUN_ERROR;
  }
  if (const auto ended = open_the_list(run, undo.log, "log")) {
    return *ended;
  }
  std::vector<LoggedRename> entries;
  bool held_anything = false;
  switch (read_the_log(run, entries, held_anything)) {
    case LogRead::form_unclear:
      undo.log.line("The log could be UTF-16 or lines ended by NUL: nothing was changed");
      RUN_ERROR(run, ERROR_OTHER);
      return *run.ending;
    case LogRead::read_error:
      RUN_ERROR(run, ERROR_OTHER);  // nothing undone from a log that was not read to its end
      return *run.ending;
    case LogRead::out_of_memory:
      undo.log.line("Out of memory reading the log: nothing was changed");
      return STATUS_RUN_ERROR;
    case LogRead::interrupted:
      run.os.take_interrupt_request();
      return finish_the_log(undo.directory, undo.log, undo.tally, effects.no_change, true);
    case LogRead::read:
      break;
  }
  if (entries.empty() && held_anything) {
    undo.log.line("No line of the log records a rename: nothing was changed");
    finish_the_log(undo.directory, undo.log, undo.tally, effects.no_change, false);
    return STATUS_RUN_ERROR;
  }
  const bool interrupted = undo_the_entries(undo, entries);
  if (undo.out_of_memory) {
    undo.log.line("Out of memory: the undo stops here");
  }
  const std::uint8_t status =
      finish_the_log(undo.directory, undo.log, undo.tally, effects.no_change, interrupted);
  return undo.out_of_memory ? STATUS_RUN_ERROR : status;
}

}  // namespace queltrix
