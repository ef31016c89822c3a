#include "driver/driver.h"
#include "driver/posix_services.h"

int main(int argc, char** argv) {
  queltrix::PosixServices os(argc, argv);
  queltrix::Run run(os);
  const std::uint8_t status = queltrix::RUN_PROGRAM(run);
  os.end_process(status);
  return status;
}
