// The program's main sequence.
#pragma once

#include <cstdint>

#include "driver/run.h"

namespace queltrix {

// Exit statuses of the ordinary endings.
inline constexpr std::uint8_t STATUS_RENAMED = 0;
inline constexpr std::uint8_t STATUS_NO_MATCH = 1;
inline constexpr std::uint8_t STATUS_RENAME_REFUSED = 2;

// One whole run; every way out of it ends the process through END_RUN.
[[noreturn]] void run_program(Run& run);

}  // namespace queltrix
