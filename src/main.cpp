// The program's entry: the host's own services, the program over them, and
// the end of the process with the status it gave.
#include "host/host_services.h"
#include "sequence/program.h"

int main(int argc, char** argv) {
  const auto os = queltrix::make_host_services(argc, argv);
  queltrix::Run run(*os);
  os->end_process(queltrix::run_program(run));
}
