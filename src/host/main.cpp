// The program's entry: the host's own services, then the one run.
#include "driver/sequence/driver.h"

#ifdef _WIN32
#include "host/windows_services.h"
using HostServices = queltrix::WindowsServices;
#else
#include "host/posix_services.h"
using HostServices = queltrix::PosixServices;
#endif

int main(int argc, char** argv) {
  HostServices os(argc, argv);
  queltrix::Run run(os);
  queltrix::run_program(run);
}
