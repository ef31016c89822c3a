#include "host/host_facts.h"

namespace queltrix {

bool host_files_can_bear_device_names() {
  return true;
}

bool host_rename_checks_the_file_read() {
  return false;
}

}  // namespace queltrix
