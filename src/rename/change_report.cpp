#include "rename/change_report.h"

#include "run/console.h"

namespace queltrix {

bool write_report_line(Run& run, std::initializer_list<std::string_view> pieces) {
  DataArea& area = run.area;
  area.STR_PTR = 1;
  for (const std::string_view piece : pieces) {
    join_text(area.MSG_LINE, area.STR_PTR, area.JOIN_COUNT, area.JOIN_ROOM, piece);
  }
  return run.console.own_line(run, as_text(area.MSG_LINE));
}

void write_change_report(Run& run) {
  DataArea& area = run.area;
  if (write_report_line(run, {used_text(area.RENAME_BLOCK.OLD_NAME), as_text(area.CHANGED_TO),
                              used_text(area.RENAME_BLOCK.NEW_NAME)})) {
    run.console.own_line(run, as_text(area.ONE_SPACE));
  }
}

}  // namespace queltrix
