// The host side this build is for: the program's entry takes its services
// from here, so that no code outside the host layer names a host.
#pragma once

#ifdef _WIN32
#include "host/windows_services.h"
namespace queltrix {
using HostServices = WindowsServices;
}
#else
#include "host/posix_services.h"
namespace queltrix {
using HostServices = PosixServices;
}
#endif
