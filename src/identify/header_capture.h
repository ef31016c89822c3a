// Getting the first 80-byte record of the named file into HEADER.
#pragma once

#include <cstdint>

#include "driver/run.h"

namespace queltrix {

// Run-error numbers of the file operations.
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

// The name INFILE is opened under: FILE_NAME up to its first space or NUL, at
// most NAME_LIMIT characters.
std::string_view open_name_text(const DataArea& area);

// The error number the open reports for an operating-system error code.
std::uint8_t open_error_number(std::uint16_t os_error);

// Opens INFILE under FILE_NAME, reads its first record into HEADER when there
// is one, and closes it. Fatal failures end the run with the run-error message.
// Returns whether the run goes on.
bool CAPTURE_HEADER(Run& run);

}  // namespace queltrix
