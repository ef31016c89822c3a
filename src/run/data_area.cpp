/*
 * Brings the data area to its starting state, which the later stages build on.
 */
#include "run/data_area.h"

#include <cstring>
#include <type_traits>

#include "run/report_words.h"

namespace queltrix {

static_assert(std::is_trivially_copyable_v<DataArea>, "the data area is plain bytes");

void prepare_data_area(DataArea& area) {
  // Numbers are filled with space bytes too, not zero, so each must be set before it is read.
  std::memset(&area, SPACE, sizeof area);

  InfileControl& infile = area.INFILE;
  infile.FILE_STATUS = {'\0', '\0'};
  infile.ORGANISATION = ORGANISATION_SEQUENTIAL_FIXED;
  infile.ACCESS = ACCESS_SEQUENTIAL;
  infile.OPEN_STATE = OpenState::closed;
  infile.NAME_LIMIT = INFILE_NAME_LIMIT;
  // These pointers lead into this very area; a byte copy would still point at the original.
  infile.name_field = area.FILE_NAME.data();
  infile.ERROR_NUMBER = 0;
  infile.LOCK_MODE = 0;
  infile.RECORD_LENGTH = RECORD_SIZE;
  infile.record_area = area.IN_RECORD.data();
  move_chars(infile.INTERNAL_NAME, "INFILE");

  move_chars(area.BANNER, BANNER_TEXT);
  move_chars(area.CHANGED_TO, words::CHANGED_TO);
  move_chars(area.ONE_SPACE, " ");
}

}  // namespace queltrix
