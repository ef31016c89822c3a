// The services of the host this build is for. Each host side defines this
// one function and the build links exactly one side, so that no code outside
// the host layer names a host.
#pragma once

#include <memory>

#include "host/os_services.h"

namespace queltrix {

// The host's services over the process's arguments, as its entry got them.
std::unique_ptr<OsServices> make_host_services(int argc, char** argv);

}  // namespace queltrix
