// First stage of the rename: the current name and the 8.3 name to give it.
#pragma once

#include "run/data_area.h"

namespace queltrix {

inline constexpr std::uint8_t RENAME_DONE = 0;
inline constexpr std::uint8_t RENAME_REFUSED = 1;
inline constexpr std::uint8_t RENAME_FUNCTION_RENAME = 17;
inline constexpr std::uint8_t RENAME_NAME_WIDTH = 16;

// Length of the directory part of a name: up to and including its last
// backslash or slash; without one, a drive "X:"; else nothing.
std::size_t directory_part_length(std::string_view name);

// Fills RENAME_RESULT, RENAME_FUNCTION and RENAME_BLOCK from FILE_NAME and
// NEW_EXT. The new name is the current name's directory part, its own base
// name cut to 8 characters, a period and the extension. Returns false when
// that does not fit the 16 characters of NEW_NAME, which is then left as it was.
bool build_target_name(DataArea& area);

}  // namespace queltrix
