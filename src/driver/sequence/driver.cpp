#include "driver/sequence/driver.h"

#include "driver/console.h"
#include "identify/header_capture.h"
#include "identify/signature_table.h"
#include "rename/rename_file.h"

namespace queltrix {
namespace {

void start_up(Run& run) {
  run.os.install_interrupt_handler();
  CAPTURE_COMMAND_TEXT(run.os.command_text(), run.COMMAND_TEXT, run.options);
  prepare_data_area(run.area);
}

[[noreturn]] void identify_and_dispatch(Run& run) {
  if (!try_signatures(run.area)) {
    END_RUN(run, STATUS_NO_MATCH);
  }
  RENAME_FILE(run);
  END_RUN(run, run.area.RENAME_RESULT == RENAME_DONE ? STATUS_RENAMED : STATUS_RENAME_REFUSED);
}

}  // namespace

void RUN_PROGRAM(Run& run) {
  start_up(run);
  DISPLAY_LINE(run, run.area.BANNER.data(), run.area.BANNER.size());
  TAKE_ARGUMENT(run.COMMAND_TEXT, run.area.FILE_NAME);
  CAPTURE_HEADER(run);
  identify_and_dispatch(run);
}

}  // namespace queltrix
