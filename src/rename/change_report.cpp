#include "rename/change_report.h"

#include <string>

#include "run/console.h"

namespace queltrix {

bool write_report_line(Run& run, std::initializer_list<std::string_view> pieces) {
  DataArea& area = run.area;
  std::size_t length = 0;
  for (const std::string_view piece : pieces) {
    length += piece.size();
  }
  if (length > area.MSG_LINE.size() || !run.naming->pads_lines) {
    // Whole names may end in blanks, and make lines longer than MSG_LINE:
    // their line goes out as it is, never cut or padded, as a batch's does.
    std::string line;
    for (const std::string_view piece : pieces) {
      line += piece;
    }
    return run.console.own_line(run, line);
  }
  area.STR_PTR = 1;
  for (const std::string_view piece : pieces) {
    join_text(area.MSG_LINE, area.STR_PTR, area.JOIN_COUNT, area.JOIN_ROOM, piece);
  }
  return run.console.own_line(run, as_text(area.MSG_LINE));
}

void write_change_report(Run& run) {
  DataArea& area = run.area;
  if (write_report_line(run, {run.naming->current_name(run), as_text(area.CHANGED_TO),
                              run.naming->new_name(run)})) {
    run.console.own_line(run, as_text(area.ONE_SPACE));
  }
}

}  // namespace queltrix
