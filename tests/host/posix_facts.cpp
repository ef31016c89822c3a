/*
 * Lets the contract test make files named like devices, such as COM1.
 */
#include "host/host_facts.h"

namespace queltrix {

bool host_files_can_bear_device_names() {
  return true;
}

}  // namespace queltrix
