/*
 * Ends a run exactly once: the first ending closes the file, releases the console and stores the
 * status, and a later call finds the status set and changes nothing.
 */
#include "run/run.h"

#include "run/console.h"

namespace queltrix {

void END_RUN(Run& run, std::uint8_t status) {
  if (run.ended()) {
    return;
  }
  if (run.open_file != NO_HANDLE) {
    run.os.close(run.open_file);
    run.open_file = NO_HANDLE;
  }
  run.area.INFILE.OPEN_STATE = OpenState::closed;
  run.console.release(run);
  run.ending = status;
}

std::array<char, 3> three_digits(std::uint8_t number) {
  return {static_cast<char>('0' + number / 100), static_cast<char>('0' + number / 10 % 10),
          static_cast<char>('0' + number % 10)};
}

void RUN_ERROR(Run& run, std::uint8_t error_number) {
  run.error_number = error_number;
  // The message goes out before END_RUN, which releases the console it is written through.
  run.console.run_error_message(run, error_number);
  END_RUN(run, STATUS_RUN_ERROR);
}

bool interrupt_checkpoint(Run& run) {
  if (run.os.take_interrupt_request()) {
    END_RUN(run, STATUS_INTERRUPTED);
    return false;
  }
  return true;
}

}  // namespace queltrix
