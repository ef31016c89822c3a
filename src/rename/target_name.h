// First stage of the rename: the current name and the 8.3 name to give it.
#pragma once

#include <string_view>

#include "run/data_area.h"
#include "run/run.h"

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

// Under whole names: the name's last extension (after its last period, where
// that period is neither the first character nor the last) replaced by the
// format's, or the format's appended where there is none; the extension in
// upper case where the old one (or, without one, the name) has letters and
// none in lower case, else in lower case. Within the host's limits only.
enum class WholeTarget { built, has_its_extension, too_long };
WholeTarget build_whole_target(Run& run);

// The name to rename and the name to give it, as the run's rules hold them:
// RENAME_BLOCK's 8.3 names, or the whole names.
std::string_view current_name(const Run& run);
std::string_view new_name(const Run& run);

// Whether the extension is the format's own or one its users give it (the
// aliases, blank between), in any case.
bool names_the_format(std::string_view extension, std::string_view format,
                      std::string_view aliases);

}  // namespace queltrix
