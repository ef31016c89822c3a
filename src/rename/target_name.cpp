/*
 * Builds a file's new name in two ways. For 8.3 names the current name is split into views,
 * measured, and joined into the fixed fields of the data area. For whole names the extension is
 * replaced or appended in a string, within the host's limits. Neither way renames anything; both
 * tell the caller when no new name was built.
 */
#include "rename/target_name.h"

#include <algorithm>
#include <tuple>

#include "rename/family_rule.h"
#include "shared/letter_case.h"
#include "shared/letters.h"

namespace queltrix {

constexpr std::size_t BASE_NAME_WIDTH = std::tuple_size_v<decltype(DataArea::BASE_NAME)>;

std::size_t directory_part_length(std::string_view name) {
  const auto separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) {
    return separator + 1;
  }
  return (name.size() >= 2 && name[1] == ':') ? 2 : 0;
}

bool TargetPieces::fits() const {
  // The period counts as one: an eight-character base and a three-letter extension take 12 of the
  // 16, which leaves four for the directory part.
  return directory.size() + base.size() + 1 + extension.size() <= RENAME_NAME_WIDTH;
}

std::string TargetPieces::joined() const {
  return std::string(directory).append(base).append(".").append(extension);
}

TargetPieces target_pieces(std::string_view current, std::string_view extension) {
  const std::string_view directory = current.substr(0, directory_part_length(current));
  const std::string_view own_name = current.substr(directory.size());
  // Without a period the whole own name is the base. A:MY.OLD.DAT with GIF gives A:, MY and GIF:
  // everything from the first period on goes.
  const std::string_view base = own_name.substr(0, own_name.find('.'));
  return {directory, base.substr(0, BASE_NAME_WIDTH), extension};
}

bool build_target_name(DataArea& area) {
  RenameBlock& block = area.RENAME_BLOCK;
  area.RENAME_RESULT = RENAME_DONE;
  area.RENAME_FUNCTION = RENAME_FUNCTION_RENAME;
  block.OLD_NAME_LEN = RENAME_NAME_WIDTH;
  move_chars(block.OLD_NAME, as_text(area.FILE_NAME).substr(0, block.OLD_NAME.size()));

  // The current name is what the rename request is handed: up to its first
  // space. A two-letter extension takes two characters, not the field's three.
  const TargetPieces pieces = target_pieces(used_text(block.OLD_NAME), used_text(area.NEW_EXT));
  move_chars(area.BASE_NAME, pieces.base);
  block.NEW_NAME_LEN = RENAME_NAME_WIDTH;
  // Checked before the join, because a name that does not fit must leave NEW_NAME as it was.
  if (!pieces.fits()) {
    return false;
  }
  area.STR_PTR = 1;
  // The pieces are views into OLD_NAME and NEW_EXT, so neither field may change before the join
  // ends.
  for (const std::string_view piece :
       {pieces.directory, used_text(area.BASE_NAME), std::string_view("."), pieces.extension}) {
    join_text(block.NEW_NAME, area.STR_PTR, area.JOIN_COUNT, area.JOIN_ROOM, piece);
  }
  return true;
}

namespace {

// Capitals where the model's letters, of any script, are all capitals.
std::string in_case_of(std::string_view extension, std::string_view model) {
  std::string cased(extension);
  const bool upper = all_capitals(model);
  for (char& c : cased) {
    c = upper ? upper_case(c) : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return cased;
}

}  // namespace

bool names_the_format(std::string_view extension, std::string_view format,
                      std::string_view aliases) {
  if (same_letters(extension, format)) {
    return true;
  }
  while (!aliases.empty()) {
    // The last alias has no blank after it, so both positions are held to the end of the text:
    // from "JPEG JPE" the first pass leaves JPE, the second nothing.
    const auto blank = std::min(aliases.find(' '), aliases.size());
    if (same_letters(extension, aliases.substr(0, blank))) {
      return true;
    }
    aliases.remove_prefix(std::min(blank + 1, aliases.size()));
  }
  return false;
}

NewNameBuilt build_whole_target(std::string_view name, std::string_view extension,
                                std::string_view aliases, const HostNameRules& rules,
                                std::string& made) {
  const auto separator = name.find_last_of(rules.separators);
  const std::string_view own =
      separator == std::string_view::npos ? name : name.substr(separator + 1);
  const std::string_view directory = name.substr(0, name.size() - own.size());
  const std::string_view old_extension = extension_of(own, ExtensionAt::last_period);
  const bool has_extension = !old_extension.empty();
  if (has_extension && names_the_format(old_extension, extension, aliases)) {
    return NewNameBuilt::has_its_extension;
  }
  // The extension's period goes with it: scan.v2.dat keeps 11 - 3 - 1 = 7 characters, scan.v2, and
  // under PNG becomes scan.v2.png.
  const std::string_view stem =
      has_extension ? own.substr(0, own.size() - old_extension.size() - 1) : own;
  const std::string new_own =
      std::string(stem) + "." + in_case_of(extension, has_extension ? old_extension : own);
  if (new_own.size() > rules.component_limit ||
      directory.size() + new_own.size() > rules.path_limit) {
    return NewNameBuilt::too_long;
  }
  made = std::string(directory) + new_own;
  return NewNameBuilt::built;
}

}  // namespace queltrix
