#include "rename/rename_file.h"

#include "rename/change_report.h"
#include "rename/rename_request.h"

namespace queltrix {
namespace {

// The open may use up to 65 characters of the argument while the rename gets
// 16, a device is read without any file, and another file may have taken the
// name since the read: only a current name that reaches the very file that
// was read may be renamed.
bool names_examined_file(Run& run) {
  if (!run.examined) {
    return false;
  }
  const auto current = run.os.identity_of(used_text(run.area.RENAME_BLOCK.OLD_NAME));
  return current && *current == run.examined->identity;
}

}  // namespace

void RENAME_FILE(Run& run) {
  DataArea& area = run.area;
  const bool fits = build_target_name(area);
  if (!fits || !names_examined_file(run)) {
    area.RENAME_RESULT = RENAME_REFUSED;
    return;
  }
  SERVICE_CALL(run.os, area.RENAME_RESULT, area.RENAME_FUNCTION, area.RENAME_BLOCK);
  if (area.RENAME_RESULT == RENAME_DONE) {
    CHANGE_REPORT(run);
  }
}

}  // namespace queltrix
