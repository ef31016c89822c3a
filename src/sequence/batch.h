// The batch: every name of a list as a run of its own, in one process, one
// line each, and a summary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "sequence/run_effects.h"

namespace queltrix {

// A listed name: what comes before its last separator names the directory the
// run happens in, the rest is the run's own name.
struct ListedName {
  std::string_view directory;  // up to and including the last "\" or "/"
  std::string_view own_name;
};
ListedName split_listed_name(std::string_view name);

// The directory a batch or an undo works in: entered only when a name's
// directory differs from the last one's.
class DirectoryInHand {
 public:
  explicit DirectoryInHand(OsServices& os) : os_(os) {}
  // What entering the directory answered: OS_OK, or the host's error code.
  std::uint16_t enter(std::string_view directory);

 private:
  OsServices& os_;
  std::string directory_;  // empty: the directory the program started in
  std::uint16_t error_ = OS_OK;
};

// Opens the list (standard input, or the file named after the option groups)
// for a batch or an undo. Ends the program's run with the open's run error
// when the named file cannot be opened.
bool open_the_list(Run& program);

// The batch, after start-up. Returns the exit status: 0 when every name was
// renamed, not recognised or not changed, 32 when any had a run error or the
// log could not be written, 150 after an interrupt.
std::uint8_t run_batch(Run& program, const RunEffects& effects);

}  // namespace queltrix
