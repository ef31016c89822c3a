// The program's entry: the host's own services, the program over them, and
// the end of the process with the status it gave.
#include "sequence/driver.h"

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
  os.end_process(queltrix::run_program(run));
}
