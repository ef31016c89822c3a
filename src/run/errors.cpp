/*
 * Folds the host's codes for a failed open into fewer run-error numbers, several codes sharing
 * one: a sharing violation and a denied access both give 65.
 */
#include "run/errors.h"

#include "host/os_services.h"

namespace queltrix {

std::uint8_t open_error_number(std::uint16_t os_error) {
  switch (os_error) {
    case OS_FILE_NOT_FOUND:
    case OS_OPEN_FAILED:
      return ERROR_FILE_NOT_FOUND;
    case OS_PATH_NOT_FOUND:
    case OS_CANNOT_MAKE_ENTRY:
      return ERROR_PATH_NOT_FOUND;
    case OS_TOO_MANY_OPEN_FILES:
      return ERROR_TOO_MANY_FILES;
    case OS_ACCESS_DENIED:
    case OS_SHARING_VIOLATION:
    case OS_CRITICAL_ERROR_FAIL:
    case OS_INVALID_HANDLE:
      return ERROR_ACCESS_DENIED;
    case OS_WRITE_PROTECTED:
      return ERROR_WRITE_PROTECTED;
    case OS_DRIVE_NOT_READY:
      return ERROR_DRIVE_NOT_READY;
    case OS_NAME_TOO_LONG:
      return ERROR_BAD_NAME;
    // A code not listed still gets a number, so the caller has one to report.
    default:
      return ERROR_OTHER;
  }
}

}  // namespace queltrix
