// First stage of the rename: the new name to give the file, as 8.3 names or
// as whole names build it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "run/data_area.h"
#include "run/naming.h"

namespace queltrix {

inline constexpr std::uint8_t RENAME_DONE = 0;
inline constexpr std::uint8_t RENAME_REFUSED = 1;
inline constexpr std::uint8_t RENAME_FUNCTION_RENAME = 17;
inline constexpr std::uint8_t RENAME_NAME_WIDTH = 16;

// Length of the directory part of a name: up to and including its last
// backslash or slash; without one, a drive "X:"; else nothing.
std::size_t directory_part_length(std::string_view name);

// The 8.3 new name of a current name (at most 16 characters, up to its first
// space, as the rename request is handed it): its directory part, its own
// base name cut at its first period and to 8 characters, a period and the
// extension. None when that does not fit the 16 characters of NEW_NAME.
struct TargetPieces {
  std::string_view directory;
  std::string_view base;
  std::string_view extension;
  bool fits() const;
  std::string joined() const;
};
TargetPieces target_pieces(std::string_view current, std::string_view extension);

// Fills RENAME_RESULT, RENAME_FUNCTION and RENAME_BLOCK from FILE_NAME and
// NEW_EXT, the new name by target_pieces. Returns false when it does not fit,
// and NEW_NAME is then left as it was.
bool build_target_name(DataArea& area);

// What the host allows a whole name: the characters between its components,
// and the longest last component and path.
struct HostNameRules {
  std::string_view separators;
  std::size_t component_limit;
  std::size_t path_limit;
};

// A whole name's new name: its last extension (after its last period, where
// that period is neither the first character nor the last and the text looks
// like an extension) replaced by the format's, or the format's appended where
// there is none; the extension in capitals where the old one (or, without
// one, the name) has letters of any script with case and none small, else
// small. Within the host's limits only.
// The new name goes into `made` when it is built.
NewNameBuilt build_whole_target(std::string_view name, std::string_view extension,
                                std::string_view aliases, const HostNameRules& rules,
                                std::string& made);

// Whether the extension is the format's own or one its users give it (the
// aliases, blank between), in any case.
bool names_the_format(std::string_view extension, std::string_view format,
                      std::string_view aliases);

}  // namespace queltrix
