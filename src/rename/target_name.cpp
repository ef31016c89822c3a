#include "rename/target_name.h"

namespace queltrix {

std::size_t directory_part_length(std::string_view name) {
  const auto separator = name.find_last_of("\\/");
  if (separator != std::string_view::npos) {
    return separator + 1;
  }
  return (name.size() >= 2 && name[1] == ':') ? 2 : 0;
}

bool build_target_name(DataArea& area) {
  RenameBlock& block = area.RENAME_BLOCK;
  area.RENAME_RESULT = RENAME_DONE;
  area.RENAME_FUNCTION = RENAME_FUNCTION_RENAME;
  block.OLD_NAME_LEN = RENAME_NAME_WIDTH;
  move_chars(block.OLD_NAME, as_text(area.FILE_NAME).substr(0, block.OLD_NAME.size()));

  // The current name is what the rename request is handed: up to its first space.
  const std::string_view current = used_text(block.OLD_NAME);
  const std::string_view directory = current.substr(0, directory_part_length(current));
  const std::string_view own_name = current.substr(directory.size());
  move_chars(area.BASE_NAME, own_name.substr(0, own_name.find('.')));
  const std::string_view base = used_text(area.BASE_NAME);

  // A two-letter extension takes two characters, not the field's three.
  const std::string_view extension = used_text(area.NEW_EXT);
  block.NEW_NAME_LEN = RENAME_NAME_WIDTH;
  if (directory.size() + base.size() + 1 + extension.size() > block.NEW_NAME.size()) {
    return false;
  }
  area.STR_PTR = 1;
  for (const std::string_view piece : {directory, base, std::string_view("."), extension}) {
    join_text(block.NEW_NAME, area.STR_PTR, area.JOIN_COUNT, area.JOIN_ROOM, piece);
  }
  return true;
}

}  // namespace queltrix
