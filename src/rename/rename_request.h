// Second stage of the rename: the service entry and its rename function.
#pragma once

#include <cstdint>
#include <optional>

#include "host/os_services.h"
#include "run/data_area.h"

namespace queltrix {

// Runs the function named by the function byte on the block; the outcome goes
// into the result byte. Function 17 renames the file named by OLD_NAME to
// NEW_NAME, each cut at its first space, when OLD_NAME still reaches the file
// that was read; any other function is refused.
void SERVICE_CALL(OsServices& os, std::uint8_t& result, const std::uint8_t& function,
                  const RenameBlock& block, const std::optional<FileIdentity>& file_read);

}  // namespace queltrix
