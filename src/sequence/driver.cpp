#include "sequence/driver.h"

#include "driver/console.h"
#include "identify/header_capture.h"
#include "identify/verdict.h"
#include "sequence/batch.h"
#include "sequence/undo.h"

namespace queltrix {
namespace {

void start_up(Run& run) {
  run.os.install_interrupt_handler();
  CAPTURE_COMMAND_TEXT(run.os.command_text(), run.COMMAND_TEXT, run.options);
  prepare_data_area(run.area);
}

// A run on its own writes its lines as they come; a batch member holds them
// for the batch, which writes them after the file's own line.
bool write_line(Run& run, std::string text) {
  if (run.role == RunRole::batch_member) {
    run.held_lines.push_back(std::move(text));
    return true;
  }
  return DISPLAY_LINE(run, text.data(), text.size());
}

// Why the file was or was not recognised, and whether a format that declares
// its size is whole.
bool explain(Run& run, const Verdict& verdict) {
  if (!write_line(run, why_line(verdict, run.area.HEADER, run.header_read))) {
    return false;
  }
  if (run.examined && run.examined->size_known) {
    if (auto size = size_line(verdict, run.area.HEADER, run.examined->full_size)) {
      return write_line(run, std::move(*size));
    }
  }
  return true;
}

RunOutcome identify_and_dispatch(Run& run, const RunEffects& effects) {
  const Verdict verdict = identify_header(run.area, effects.extended);
  if (effects.why && !explain(run, verdict)) {
    return {*run.ending};
  }
  if (verdict.extension.empty()) {
    END_RUN(run, STATUS_NO_MATCH);
    return {*run.ending};
  }
  const RenameRefusal refusal = effects.no_change ? report_dry_run(run) : RENAME_FILE(run);
  END_RUN(run, run.area.RENAME_RESULT == RENAME_DONE ? STATUS_RENAMED : STATUS_RENAME_REFUSED);
  return {*run.ending, refusal};
}

}  // namespace

RunOutcome run_one(Run& run, const RunEffects& effects) {
  if (run.role == RunRole::alone &&
      !DISPLAY_LINE(run, run.area.BANNER.data(), run.area.BANNER.size())) {
    return {*run.ending};
  }
  TAKE_ARGUMENT(run.COMMAND_TEXT, run.area.FILE_NAME);
  if (!CAPTURE_HEADER(run)) {
    return {*run.ending};
  }
  return identify_and_dispatch(run, effects);
}

std::uint8_t run_program(Run& run) {
  start_up(run);
  const RunEffects effects = effects_of(run.options);
  if (effects.list || effects.undo) {
    return effects.undo ? run_undo(run, effects) : run_batch(run, effects);
  }
  return run_one(run, effects).status;
}

}  // namespace queltrix
