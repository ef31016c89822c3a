/*
 * Builds the services before the run, which keeps a reference to them.
 */
#include "driver/driver.h"
#include "driver/posix_services.h"

int main(int argc, char** argv) {
  queltrix::PosixServices os(argc, argv);
  queltrix::Run run(os);
  queltrix::RUN_PROGRAM(run);
}
