// How a run's names are read and made: as 8.3 names through the fields of
// the data area, or as the host's whole paths. The program's dispatch picks
// one from the settings and hands it to every run it makes, as the console
// is handed; no step asks the settings again.
//
// A naming is a plain row of the functions that differ, not a class with
// virtual functions: a run whose file handles are used up (the open then
// raises the limit) still calls it, and the sanitizers' check of a virtual
// call can need a handle of its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/os_services.h"

namespace queltrix {

struct Run;

// Where a name's base ends and its extension starts.
enum class ExtensionAt {
  first_period,  // 8.3 names: the base ends at the first period
  last_period,   // whole names: an extension is what follows the last period
};

// What building the new name came to.
enum class NewNameBuilt { built, does_not_fit, has_its_extension, too_long };

// How a log line "OLD changed to NEW" is split: the separators of the names'
// components, and, where names may hold the words themselves, which split is
// a rename's (whether NEW is what a batch gives OLD).
struct SplitTest {
  std::string_view separators = "\\/";
  std::function<bool(std::string_view from, std::string_view to)> renames;
  // Whether the log's lines are padded: the blanks a padded line ends in are
  // no name's.
  bool padded = true;
};

struct Naming {
  // The form the host is told these names are in.
  NameForm form;
  std::string_view separators(OsServices& os) const { return os.name_separators(form); }

  // The names the program's arguments give, where names are taken from them;
  // none where the run takes its name from the command text.
  std::optional<std::vector<std::string>> (*argument_names)(const Run& run);
  // The path of a batch's list or an undo's log, as the arguments give it;
  // empty for standard input.
  std::string (*list_path)(const Run& run);
  // Whether a verdict may give an extension longer than three letters.
  bool takes_long_extensions;
  // Where the extension of a name's last component starts.
  ExtensionAt extension_at;
  // Whether the log's lines are padded with blanks to 79 characters. Whole
  // names may end in blanks themselves: their lines end where the text ends,
  // so that the undo reads every name back as it was.
  bool pads_lines;

  // The header capture of the run's name as these rules resolve it. Returns
  // whether the run goes on.
  bool (*capture_header)(Run& run);
  // Builds the new name from the run's name and the verdict's extension, and
  // readies the rename request.
  NewNameBuilt (*build_new_name)(Run& run);
  // The name to rename and the name to give it, once built.
  std::string_view (*current_name)(const Run& run);
  std::string_view (*new_name)(const Run& run);
  // Asks for the rename; RENAME_RESULT tells the outcome.
  void (*request_rename)(Run& run, const std::optional<FileIdentity>& file_read);

  // A listed name reaches its run as it stands: its last component for 8.3
  // names, every part of a whole name, its directory too.
  bool (*reaches_a_run)(OsServices& os, std::string_view listed, std::string_view own_name);
  // The name rules take the name for a file's: not refused, not a device.
  bool (*names_a_file)(OsServices& os, std::string_view own_name);
  // NEW is the name a batch gives OLD, for an extension a verdict can give.
  bool (*batch_gives)(OsServices& os, std::string_view old_name, std::string_view new_name);
  SplitTest (*log_split)(OsServices& os);
};

}  // namespace queltrix
