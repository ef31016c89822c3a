#include "sequence/undo.h"

#include <unordered_set>
#include <vector>

#include "run/console.h"
#include "run/errors.h"
#include "run/report_words.h"
#include "sequence/batch_lines.h"
#include "sequence/list_reader.h"

namespace queltrix {
namespace {

struct UndoState {
  UndoState(OsServices& host, bool dry_run) : os(host), dry(dry_run), log(host), directory(host) {}
  OsServices& os;
  bool dry;
  BatchLog log;
  Tally tally;
  DirectoryInHand directory;
  std::unordered_set<std::string> would_take;  // a dry run's names
};

// What became of one logged rename.
struct Undone {
  enum class Kind { renamed, old_name_exists, refused, run_error };
  Kind kind;
  std::uint8_t error_number = 0;
};

// NEW back to OLD in their directory: only while NEW still names a file and
// OLD is free, never replacing.
Undone undo_rename(UndoState& undo, const LoggedRename& entry) {
  const ListedName next = split_listed_name(entry.new_name);
  const ListedName back = split_listed_name(entry.old_name);
  if (const std::uint16_t error = undo.directory.enter(next.directory); error != OS_OK) {
    return {Undone::Kind::run_error, open_error_number(error)};
  }
  if (!undo.os.identity_of(next.own_name)) {
    return {Undone::Kind::run_error, ERROR_FILE_NOT_FOUND};
  }
  const bool taken =
      undo.os.name_taken(back.own_name) || (undo.dry && undo.would_take.contains(entry.old_name));
  if (!taken && (undo.dry || undo.os.rename(next.own_name, back.own_name, std::nullopt))) {
    if (undo.dry) {
      undo.would_take.insert(entry.old_name);
    }
    return {Undone::Kind::renamed};
  }
  const bool exists = taken || undo.os.name_taken(back.own_name);
  return {exists ? Undone::Kind::old_name_exists : Undone::Kind::refused};
}

void count(Tally& tally, const Undone& undone) {
  switch (undone.kind) {
    case Undone::Kind::renamed:
      ++tally.renamed;
      break;
    case Undone::Kind::old_name_exists:
    case Undone::Kind::refused:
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
    case Undone::Kind::refused:
      break;
  }
  return said(words::NOT_CHANGED, words::WOULD_NOT_CHANGE) + "the rename was refused";
}

// The whole log, read before anything is undone. A last line without its
// line end may have been cut by a killed run and is not taken.
bool read_the_log(Run& program, std::vector<LoggedRename>& entries) {
  ListReader reader(program.os, program.os.path_limit() * 2 + words::CHANGED_TO.size());
  ListEntry line;
  while ((line = reader.next()).kind == ListEntry::Kind::name) {
    if (line.ended_in_full && !line.too_long) {
      if (auto entry = logged_rename(line.text)) {
        entries.push_back(std::move(*entry));
      }
    }
  }
  return line.kind != ListEntry::Kind::read_error;
}

}  // namespace

std::optional<LoggedRename> logged_rename(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  // A name may hold the words itself: the split is where both sides name the
  // same directory, as every line of a rename does.
  const std::string_view changed_to = words::CHANGED_TO;
  for (auto at = line.find(changed_to); at != std::string_view::npos;
       at = line.find(changed_to, at + 1)) {
    const std::string_view old_name = line.substr(0, at);
    const std::string_view new_name = line.substr(at + changed_to.size());
    const ListedName a = split_listed_name(old_name);
    const ListedName b = split_listed_name(new_name);
    if (!a.own_name.empty() && !b.own_name.empty() && a.directory == b.directory &&
        !has_control_character(line)) {
      return LoggedRename{std::string(old_name), std::string(new_name)};
    }
  }
  return std::nullopt;
}

std::uint8_t run_undo(Run& program, const RunEffects& effects) {
  DataArea& area = program.area;
  if (!DISPLAY_LINE(program, area.BANNER.data(), area.BANNER.size())) {
    return *program.ending;
  }
  UndoState undo(program.os, effects.no_change);
  if (effects.list) {
    undo.log.line("The settings L and U do not go together: nothing was changed");
    return STATUS_RUN_ERROR;
  }
  if (!open_the_list(program)) {
    return *program.ending;
  }
  std::vector<LoggedRename> entries;
  if (!read_the_log(program, entries)) {
    RUN_ERROR(program, ERROR_OTHER);  // nothing undone from a log that was not read whole
    return *program.ending;
  }
  // Last entry first.
  bool interrupted = false;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    ++undo.tally.names;
    const Undone undone = undo_rename(undo, *entry);
    count(undo.tally, undone);
    if (!undo.log.line(undo_line(undo, *entry, undone))) {
      break;
    }
    if (program.os.take_interrupt_request()) {
      interrupted = true;
      undo.tally.untouched = static_cast<std::uint64_t>(entries.rend() - entry) - 1;
      undo.tally.names += undo.tally.untouched;
      break;
    }
  }
  return finish_the_log(program.os, undo.log, undo.tally, effects.no_change, interrupted);
}

}  // namespace queltrix
