#include "rename/change_report.h"

#include "driver/console.h"

namespace queltrix {

void write_change_report(Run& run) {
  DataArea& area = run.area;
  area.STR_PTR = 1;
  for (const std::string_view piece :
       {used_text(area.RENAME_BLOCK.OLD_NAME), as_text(area.CHANGED_TO),
        used_text(area.RENAME_BLOCK.NEW_NAME)}) {
    join_text(area.MSG_LINE, area.STR_PTR, area.JOIN_COUNT, area.JOIN_ROOM, piece);
  }
  if (DISPLAY_LINE(run, area.MSG_LINE.data(), area.MSG_LINE.size())) {
    DISPLAY_LINE(run, area.ONE_SPACE.data(), area.ONE_SPACE.size());
  }
}

}  // namespace queltrix
