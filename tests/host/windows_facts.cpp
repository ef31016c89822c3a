/*
 * Keeps the contract test from making files named like devices.
 */
#include "host/host_facts.h"

namespace queltrix {

bool host_files_can_bear_device_names() {
  return false;
}

bool host_rename_checks_the_file_read() {
  return true;
}

}  // namespace queltrix
