#include "driver/run.h"

#include <cstdlib>

namespace queltrix {

void END_RUN(Run& run, std::uint8_t status) {
  if (run.area.INFILE.OPEN_STATE == OpenState::open_for_input && run.file_entry &&
      run.file_entry->device == nullptr) {
    run.os.close(run.file_entry->handle);
  }
  run.file_entry.reset();
  run.area.INFILE.OPEN_STATE = OpenState::closed;
  run.os.restore_interrupt_key();
  run.os.end_process(status);
  std::abort();  // a host whose process end came back must not run on
}

void RUN_ERROR(Run& run, std::uint8_t error_number) {
  static constexpr char PREFIX[] = "\r\nRun time error number: ";
  static_assert(sizeof PREFIX - 1 == 25);
  const char digits[3] = {static_cast<char>('0' + error_number / 100),
                          static_cast<char>('0' + error_number / 10 % 10),
                          static_cast<char>('0' + error_number % 10)};
  run.os.write_stdout(PREFIX, sizeof PREFIX - 1);
  run.os.write_stdout(digits, sizeof digits);
  END_RUN(run, STATUS_RUN_ERROR);
}

void interrupt_checkpoint(Run& run) {
  if (run.os.take_interrupt_request()) {
    END_RUN(run, STATUS_INTERRUPTED);
  }
}

}  // namespace queltrix
