// Gives the examined file its new name, as the run's naming builds it, and
// reports the change.
#pragma once

#include "rename/target_name.h"
#include "run/run.h"

namespace queltrix {

// Why a rename is not asked for.
enum class RenameRefusal {
  none,
  does_not_fit,       // the new name is longer than 16 characters
  not_the_file_read,  // the current name reaches another file, or a device was read
  name_taken,         // a file of the new name exists (asked only by the dry run)
  refused,            // the rename was asked for and refused
  has_its_extension,  // whole names: its extension already names its format
  too_long,           // whole names: the new name passes the host's limits
  left_alone,         // the name is right for the verdict, or a file the program uses;
                      // the run's left_alone_because says why
};

// Why a rename that does not fit or does not reach the file read is not asked
// for, in the words of the lines that say so; empty for the other refusals.
std::string_view refusal_words(RenameRefusal refusal);

// The decision: builds RENAME_BLOCK and says whether the rename may be asked
// for. It changes nothing outside the data area.
enum class When { rename_follows, dry_run };
RenameRefusal decide_rename(Run& run, When when);

// Builds the names, asks for the rename and, when it was done, writes the
// report (a run on its own). The rename is asked for only when the current
// name is the very file the header was read from; RENAME_RESULT tells the
// outcome, and the answer why it was not done.
RenameRefusal RENAME_FILE(Run& run);

// Under the why setting, a refused rename's line: what the dry run says, in
// the words of a real run ("not changed: PIC.GIF exists").
void explain_refusal(Run& run, RenameRefusal refusal);

// The dry run: the same decision and a look at the new name, then (a run on
// its own) a line that says what the rename would do, and no rename.
// RENAME_RESULT tells what the real run would give.
RenameRefusal report_dry_run(Run& run);

}  // namespace queltrix
