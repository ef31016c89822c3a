/*
 * Fixes the host facts for a test build that targets Windows.
 */
#include "host/host_facts.h"

namespace queltrix {

bool host_files_can_bear_device_names() {
  return false;
}

bool host_reads_lists_in_code_pages() {
  return true;
}

}  // namespace queltrix
