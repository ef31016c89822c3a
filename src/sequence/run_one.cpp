/*
 * Takes one run from its banner to its exit status. run_one chains begin_run, capture_run_header
 * and finish_run, which a batch can also call one by one in that order. They pass their results on
 * in the Run, and a run that ended early has its ending there for finish_run to return.
 */
#include "sequence/run_one.h"

#include "identify/verdict.h"
#include "run/console.h"

namespace queltrix {
namespace {

// Why the file was or was not recognised, and whether a format that declares
// its size is complete.
bool explain(Run& run, const Verdict& verdict, bool extended) {
  // False must mean that the run has ended, since the caller then reads run.ending without a test.
  if (!run.console.note_line(
          run, why_line(verdict, evidence_of(run.area, run.beyond), run.header_read, extended))) {
    return false;
  }
  if (run.examined && run.examined->size_known) {
    if (auto size =
            size_line(verdict, evidence_of(run.area, run.beyond), run.examined->full_size)) {
      return run.console.note_line(run, std::move(*size));
    }
  }
  return true;
}

RunOutcome identify_and_dispatch(Run& run, const RunEffects& effects) {
  const Verdict verdict =
      identify_header(run.area, effects.extended, run.naming->takes_long_extensions, run.beyond);
  run.whole.extension = verdict.extension;
  run.whole.aliases = aliases_of(verdict.extension);
  run.keeps_right_names = effects.keeps_right_names();
  // A true set by the caller beforehand survives; the effects can only add to it.
  run.spares_files_in_use = run.spares_files_in_use || run.keeps_right_names;
  if (effects.why && !explain(run, verdict, effects.extended)) {
    return {*run.ending};
  }
  if (verdict.extension.empty()) {
    END_RUN(run, STATUS_NO_MATCH);
    return {*run.ending};
  }
  const RenameRefusal refusal = effects.no_change ? report_dry_run(run) : RENAME_FILE(run);
  // A dry run's refusal is returned but not explained here, as no rename was asked for.
  if (effects.why && !effects.no_change && refusal != RenameRefusal::none) {
    explain_refusal(run, refusal);
  }
  // The status comes from RENAME_RESULT and not from refusal, in a dry run too.
  END_RUN(run, run.area.RENAME_RESULT == RENAME_DONE ? STATUS_RENAMED : STATUS_RENAME_REFUSED);
  return {*run.ending, refusal};
}

}  // namespace

// Only the address of the naming is kept, so the naming must outlive the member's use of it.
void prepare_member_run(Run& member, const Naming& naming, std::string_view name) {
  member.naming = &naming;
  prepare_data_area(member.area);
  keep_argument(name, member.COMMAND_TEXT);
  member.whole.name = name;
}

bool begin_run(Run& run, const RunEffects& effects) {
  if (!run.console.own_line(run, as_text(run.area.BANNER))) {
    return false;
  }
  TAKE_ARGUMENT(run.COMMAND_TEXT, run.area.FILE_NAME);
  run.beyond.wanted = effects.extended;
  return true;
}

bool capture_run_header(Run& run) {
  return run.naming->capture_header(run);
}

RunOutcome finish_run(Run& run, const RunEffects& effects) {
  if (run.ended()) {
    return {*run.ending};
  }
  return identify_and_dispatch(run, effects);
}

RunOutcome run_one(Run& run, const RunEffects& effects) {
  if (begin_run(run, effects)) {
    capture_run_header(run);
  }
  return finish_run(run, effects);
}

}  // namespace queltrix
