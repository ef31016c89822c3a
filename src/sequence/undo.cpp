#include "sequence/undo.h"

#include <unordered_set>
#include <vector>

#include "driver/console.h"
#include "identify/header_capture.h"
#include "sequence/batch.h"
#include "sequence/batch_lines.h"
#include "sequence/driver.h"
#include "sequence/list_reader.h"

namespace queltrix {
namespace {

constexpr std::string_view CHANGED_TO = " changed to ";

struct UndoState {
  explicit UndoState(OsServices& host) : os(host), log(host), directory(host) {}
  OsServices& os;
  BatchLog log;
  Tally tally;
  DirectoryInHand directory;
  std::unordered_set<std::string> would_take;  // a dry run's names
};

// NEW back to OLD in their directory: only while NEW still names a file and
// OLD is free, never replacing.
std::string undo_line(UndoState& undo, const LoggedRename& entry, bool dry) {
  const std::string shown_new = shown_name(entry.new_name);
  const std::string shown_old = shown_name(entry.old_name);
  const ListedName next = split_listed_name(entry.new_name);
  const ListedName back = split_listed_name(entry.old_name);
  if (const std::uint16_t error = undo.directory.enter(next.directory); error != OS_OK) {
    ++undo.tally.run_errors;
    return run_error_line(shown_new, open_error_number(error));
  }
  if (!undo.os.identity_of(next.own_name)) {
    ++undo.tally.run_errors;
    return run_error_line(shown_new, ERROR_FILE_NOT_FOUND);
  }
  const bool taken =
      undo.os.name_taken(back.own_name) || (dry && undo.would_take.contains(entry.old_name));
  if (!taken && (dry || undo.os.rename(next.own_name, back.own_name, std::nullopt))) {
    ++undo.tally.renamed;
    if (dry) {
      undo.would_take.insert(entry.old_name);
    }
    return shown_new + (dry ? " would change to " : " changed to ") + shown_old;
  }
  ++undo.tally.not_changed;
  const bool exists = taken || undo.os.name_taken(back.own_name);
  return shown_new + (dry ? " would not change: " : " not changed: ") +
         (exists ? shown_old + " exists" : std::string("the rename was refused"));
}

}  // namespace

std::optional<LoggedRename> logged_rename(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  // A name may hold the words itself: the split is where both sides name the
  // same directory, as every line of a rename does.
  for (auto at = line.find(CHANGED_TO); at != std::string_view::npos;
       at = line.find(CHANGED_TO, at + 1)) {
    const std::string_view old_name = line.substr(0, at);
    const std::string_view new_name = line.substr(at + CHANGED_TO.size());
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
  UndoState undo(program.os);
  if (effects.list) {
    undo.log.line("The settings L and U do not go together: nothing was changed");
    return STATUS_RUN_ERROR;
  }
  if (!open_the_list(program)) {
    return *program.ending;
  }
  // The whole log is read before anything is undone: last entry first. A
  // last line without its line end may have been cut by a killed run and is
  // not taken.
  std::vector<LoggedRename> entries;
  ListReader reader(program.os, program.os.path_limit() * 2 + CHANGED_TO.size());
  std::string line;
  ListReader::Next next = ListReader::Next::end;
  while ((next = reader.next(line)) == ListReader::Next::name) {
    if (reader.ended_in_full() && !reader.too_long()) {
      if (auto entry = logged_rename(line)) {
        entries.push_back(std::move(*entry));
      }
    }
  }
  if (next == ListReader::Next::read_error) {
    RUN_ERROR(program, ERROR_OTHER);  // nothing undone from a log that was not read whole
    return *program.ending;
  }
  bool interrupted = false;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    ++undo.tally.names;
    if (!undo.log.line(undo_line(undo, *entry, effects.no_change))) {
      break;
    }
    if (program.os.take_interrupt_request()) {
      interrupted = true;
      undo.tally.untouched = static_cast<std::uint64_t>(entries.rend() - entry) - 1;
      undo.tally.names += undo.tally.untouched;
      break;
    }
  }
  program.os.enter_directory({});
  undo.log.line(summary_line(undo.tally, effects.no_change, interrupted));
  if (interrupted) {
    return STATUS_INTERRUPTED;
  }
  return undo.log.failed() || undo.tally.run_errors > 0 ? STATUS_RUN_ERROR : STATUS_RENAMED;
}

}  // namespace queltrix
