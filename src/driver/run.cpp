/*
 * Records how a run ends. A run error and an interrupt seen at a checkpoint both go through
 * END_RUN, which releases the open file and stores the status in the run for callers to test.
 */
#include "driver/run.h"

namespace queltrix {

void END_RUN(Run& run, std::uint8_t status) {
  // A later call changes nothing, so the first status stands.
  if (run.ended()) {
    return;
  }
  if (run.open_file != NO_HANDLE) {
    run.os.close(run.open_file);
    run.open_file = NO_HANDLE;
  }
  run.area.INFILE.OPEN_STATE = OpenState::closed;
  if (run.role == RunRole::alone) {
    run.os.restore_interrupt_key();
  }
  run.ending = status;
}

std::array<char, 3> three_digits(std::uint8_t number) {
  // For 32 the digits are 32 / 100 = 0, 3 % 10 = 3 and 32 % 10 = 2, giving "032".
  return {static_cast<char>('0' + number / 100), static_cast<char>('0' + number / 10 % 10),
          static_cast<char>('0' + number % 10)};
}

void RUN_ERROR(Run& run, std::uint8_t error_number) {
  static constexpr char PREFIX[] = "\r\nRun time error number: ";
  static_assert(sizeof PREFIX - 1 == 25);
  run.error_number = error_number;
  if (run.role == RunRole::alone) {
    const std::array<char, 3> digits = three_digits(error_number);
    run.os.write_stdout(PREFIX, sizeof PREFIX - 1);
    run.os.write_stdout(digits.data(), digits.size());
  }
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
