#include "rename/rename_file.h"

#include "rename/change_report.h"
#include "rename/rename_request.h"

namespace queltrix {
namespace {

// The open may use up to 65 characters of the argument while the rename gets
// 16, and a device is read without any file: only a current name that maps to
// the host path that was read may be renamed.
bool names_examined_file(Run& run) {
  if (!run.examined_path) {
    return false;
  }
  const auto current = run.os.host_path(used_text(run.area.RENAME_BLOCK.OLD_NAME), false);
  return current && *current == *run.examined_path;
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
