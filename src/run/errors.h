// The run-error numbers every stage reports, and the number a failed open
// of the host's gives.
#pragma once

#include <cstdint>

namespace queltrix {

enum ErrorNumber : std::uint8_t {
  ERROR_NO_MEMORY = 1,
  ERROR_BAD_NAME = 4,
  ERROR_PATH_NOT_FOUND = 9,
  ERROR_FILE_NOT_FOUND = 13,
  ERROR_TOO_MANY_FILES = 14,
  ERROR_SHORT_RECORD = 18,
  ERROR_CLOSE_FAILED = 23,
  ERROR_OTHER = 24,
  ERROR_DEVICE_REFUSED = 27,
  ERROR_WRITE_PROTECTED = 30,
  ERROR_DRIVE_NOT_READY = 33,
  ERROR_ACCESS_DENIED = 65,
  ERROR_OUTPUT_ONLY_DEVICE = 137,
};

// The error number an open reports for a host error code.
std::uint8_t open_error_number(std::uint16_t os_error);

}  // namespace queltrix
