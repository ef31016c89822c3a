#include "sequence/naming.h"

#include <algorithm>
#include <tuple>

#include "identify/header_capture.h"
#include "identify/name_rules.h"
#include "identify/verdict.h"
#include "rename/rename_request.h"
#include "rename/target_name.h"
#include "run/command_line.h"
#include "run/run.h"
#include "sequence/listed_names.h"
#include "shared/letters.h"

namespace queltrix {
namespace {

// The used part of the first characters of a name, as a field of that width
// would hold it: up to its first space.
std::string_view used_part(std::string_view name, std::size_t width) {
  return used_text(name.substr(0, std::min(width, name.size())));
}

namespace eight_three {

constexpr NameForm FORM = NameForm::eight_three;

// The run takes its name from the command text.
std::optional<std::vector<std::string>> argument_names(const Run&) {
  return std::nullopt;
}

// What follows the option groups, uncut: cut to the command text's 127
// characters it could name another file.
std::string list_path(const Run& run) {
  return std::string(uncut_argument(run.command_line));
}

bool capture_header(Run& run) {
  return CAPTURE_HEADER(run);
}

NewNameBuilt build_new_name(Run& run) {
  return build_target_name(run.area) ? NewNameBuilt::built : NewNameBuilt::does_not_fit;
}

std::string_view current_name(const Run& run) {
  return used_text(run.area.RENAME_BLOCK.OLD_NAME);
}

std::string_view new_name(const Run& run) {
  return used_text(run.area.RENAME_BLOCK.NEW_NAME);
}

void request_rename(Run& run, const std::optional<FileIdentity>& file_read) {
  DataArea& area = run.area;
  SERVICE_CALL(run.os, area.RENAME_RESULT, area.RENAME_FUNCTION, area.RENAME_BLOCK, file_read);
}

bool reaches_a_run(OsServices&, std::string_view, std::string_view own_name) {
  return reaches_the_run_uncut(own_name);
}

bool names_a_file(OsServices& os, std::string_view own_name) {
  return RESOLVE_NAME(own_name, os).kind == Resolution::Kind::open_name;
}

// OLD taken as FILE_NAME holds it and NEW's extension as NEW_EXT would:
// NEW is OLD's base as the target name builder cuts it and the extension.
bool batch_gives(OsServices&, std::string_view old_name, std::string_view new_name) {
  const auto period = new_name.rfind('.');
  if (period == std::string_view::npos || !verdict_extension(new_name.substr(period + 1)) ||
      old_name.size() > FILE_NAME_WIDTH) {
    return false;
  }
  const TargetPieces pieces = target_pieces(used_part(old_name, RENAME_NAME_WIDTH),
                                            used_part(new_name.substr(period + 1), NEW_EXT_WIDTH));
  return pieces.fits() && pieces.joined() == new_name;
}

SplitTest log_split(OsServices& os) {
  return {os.name_separators(FORM), {}};
}

}  // namespace eight_three

namespace whole {

constexpr NameForm FORM = NameForm::whole;

// Every argument after those that hold the settings is a name, and stands
// for the names the host expands it to.
std::optional<std::vector<std::string>> argument_names(const Run& run) {
  std::vector<std::string> names;
  for (const std::string& argument : run.name_arguments) {
    for (std::string& name : run.os.names_matching(argument)) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

// The arguments after the settings, as the shell had them before it split
// them at blanks: a path with a blank typed unquoted is still one path.
std::string list_path(const Run& run) {
  std::string path;
  for (const std::string& argument : run.name_arguments) {
    path += (path.empty() ? "" : " ") + argument;
  }
  return path;
}

bool capture_header(Run& run) {
  return capture_resolved(run, resolve_whole_name(run.whole.name, run.os));
}

HostNameRules rules_of(OsServices& os) {
  return {os.name_separators(FORM), os.component_limit(), os.path_limit()};
}

NewNameBuilt build_new_name(Run& run) {
  run.area.RENAME_RESULT = RENAME_DONE;
  run.area.RENAME_FUNCTION = RENAME_FUNCTION_RENAME;
  return build_whole_target(run.whole.name, run.whole.extension, run.whole.aliases,
                            rules_of(run.os), run.whole.new_name);
}

std::string_view current_name(const Run& run) {
  return run.whole.name;
}

std::string_view new_name(const Run& run) {
  return run.whole.new_name;
}

// Whole names go to the host as they are; the 8.3 block cannot hold them.
void request_rename(Run& run, const std::optional<FileIdentity>& file_read) {
  run.area.RENAME_RESULT = run.os.rename(run.whole.name, run.whole.new_name, FORM, file_read)
                               ? RENAME_DONE
                               : RENAME_REFUSED;
}

bool reaches_a_run(OsServices& os, std::string_view listed, std::string_view) {
  return whole_name_reaches_the_host(listed, os);
}

bool names_a_file(OsServices& os, std::string_view own_name) {
  return resolve_whole_name(own_name, os).kind == Resolution::Kind::open_name;
}

// NEW is OLD with its extension replaced (or one appended) by a format's,
// in the case the builder gives it.
bool batch_gives(OsServices& os, std::string_view old_name, std::string_view new_name) {
  const auto period = new_name.rfind('.');
  if (period == std::string_view::npos || period == 0 || period + 1 == new_name.size()) {
    return false;
  }
  std::string format(new_name.substr(period + 1));
  std::transform(format.begin(), format.end(), format.begin(), upper_case);
  if (!verdict_extension(format)) {
    return false;
  }
  std::string made;
  return build_whole_target(old_name, format, aliases_of(format), rules_of(os), made) ==
             NewNameBuilt::built &&
         made == new_name;
}

// Whole names may hold the words themselves: the split is where NEW is
// OLD with a format's extension, one way or the other.
SplitTest log_split(OsServices& os) {
  return {os.name_separators(FORM),
          [&os](std::string_view from, std::string_view to) { return batch_gives(os, from, to); },
          false};
}

}  // namespace whole

constexpr Naming EIGHT_THREE_NAMING = {
    .form = eight_three::FORM,
    .argument_names = eight_three::argument_names,
    .list_path = eight_three::list_path,
    .takes_long_extensions = false,
    .extension_at = ExtensionAt::first_period,
    .pads_lines = true,
    .capture_header = eight_three::capture_header,
    .build_new_name = eight_three::build_new_name,
    .current_name = eight_three::current_name,
    .new_name = eight_three::new_name,
    .request_rename = eight_three::request_rename,
    .reaches_a_run = eight_three::reaches_a_run,
    .names_a_file = eight_three::names_a_file,
    .batch_gives = eight_three::batch_gives,
    .log_split = eight_three::log_split,
};

constexpr Naming WHOLE_NAMING = {
    .form = whole::FORM,
    .argument_names = whole::argument_names,
    .list_path = whole::list_path,
    .takes_long_extensions = true,
    .extension_at = ExtensionAt::last_period,
    .pads_lines = false,
    .capture_header = whole::capture_header,
    .build_new_name = whole::build_new_name,
    .current_name = whole::current_name,
    .new_name = whole::new_name,
    .request_rename = whole::request_rename,
    .reaches_a_run = whole::reaches_a_run,
    .names_a_file = whole::names_a_file,
    .batch_gives = whole::batch_gives,
    .log_split = whole::log_split,
};

}  // namespace

const Naming& eight_three_naming() {
  return EIGHT_THREE_NAMING;
}

const Naming& whole_naming() {
  return WHOLE_NAMING;
}

const Naming& naming_for(const RunEffects& effects) {
  return effects.whole_names ? whole_naming() : eight_three_naming();
}

}  // namespace queltrix
