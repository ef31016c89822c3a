/*
 * Prints one item as a line and reports whether a pending interrupt ended the run.
 */
#include "driver/console.h"

namespace queltrix {

bool DISPLAY_LINE(Run& run, const char* item, std::size_t length) {
  static constexpr char LINE_END[] = {'\r', '\n'};
  run.os.write_stdout(item, length);
  run.os.write_stdout(LINE_END, sizeof LINE_END);
  return interrupt_checkpoint(run);
}

}  // namespace queltrix
