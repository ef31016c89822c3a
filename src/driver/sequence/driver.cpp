/*
 * Takes one file from command text to exit status: set up, print the banner, read the header,
 * identify it, then rename or only report. The steps hand their results on through the shared Run,
 * so their order matters.
 */
#include "driver/sequence/driver.h"

#include "driver/console.h"
#include "driver/sequence/run_effects.h"
#include "identify/header_capture.h"
#include "identify/verdict.h"
#include "rename/rename_file.h"

namespace queltrix {
namespace {

void start_up(Run& run) {
  // Comes first so that an interrupt during the rest of the setup is recorded for a later
  // checkpoint.
  run.os.install_interrupt_handler();
  CAPTURE_COMMAND_TEXT(run.os.command_text(), run.COMMAND_TEXT, run.options);
  prepare_data_area(run.area);
}

void write_line(Run& run, const std::string& text) {
  DISPLAY_LINE(run, text.data(), text.size());
}

// Why the file was or was not recognised, and whether a format that declares
// its size is whole.
void explain(Run& run, const Verdict& verdict) {
  write_line(run, why_line(verdict, run.area.HEADER, run.header_read));
  // Without an examined file of known size there is nothing to hold a declared size against.
  if (run.examined && run.examined->size_known) {
    if (const auto size = size_line(verdict, run.area.HEADER, run.examined->full_size)) {
      write_line(run, *size);
    }
  }
}

[[noreturn]] void identify_and_dispatch(Run& run, const RunEffects& effects) {
  const Verdict verdict = identify_header(run.area, effects.extended);
  if (effects.why) {
    explain(run, verdict);
  }
  if (verdict.extension.empty()) {
    END_RUN(run, STATUS_NO_MATCH);
  }
  if (effects.no_change) {
    report_dry_run(run);
  } else {
    RENAME_FILE(run);
  }
  // On either branch, a RENAME_RESULT other than RENAME_DONE becomes status 2.
  END_RUN(run, run.area.RENAME_RESULT == RENAME_DONE ? STATUS_RENAMED : STATUS_RENAME_REFUSED);
}

}  // namespace

void run_program(Run& run) {
  start_up(run);
  DISPLAY_LINE(run, run.area.BANNER.data(), run.area.BANNER.size());
  TAKE_ARGUMENT(run.COMMAND_TEXT, run.area.FILE_NAME);
  CAPTURE_HEADER(run);
  identify_and_dispatch(run, effects_of(run.options));
}

}  // namespace queltrix
