// A batch's listed names: the directory each names and the run's own name,
// and the directory the batch or the undo works in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/os_services.h"

namespace queltrix {

// A listed name: what comes before its last separator names the directory the
// run happens in, the rest is the run's own name.
struct ListedName {
  std::string_view directory;  // up to and including the last separator
  std::string_view own_name;
};
ListedName split_listed_name(std::string_view name, std::string_view separators = "\\/");

// A listed name is one file: its last component goes to a run uncut, so one
// the run would cut (at a blank, or past what the open takes) names no file.
bool reaches_the_run_uncut(std::string_view own_name);

// The directory a batch or an undo works in: entered only when a name's
// directory differs from the last one's.
class DirectoryInHand {
 public:
  DirectoryInHand(OsServices& os, NameForm form) : os_(os), form_(form) {}
  // What entering the directory answered: OS_OK, or the host's error code.
  std::uint16_t enter(std::string_view directory);
  // Which directory it is, asked once per directory entered.
  std::optional<FileIdentity> identity();
  // Back to the directory the program started in.
  void leave();

 private:
  OsServices& os_;
  NameForm form_;
  std::string directory_;  // empty: the directory the program started in
  std::uint16_t error_ = OS_OK;
  std::optional<std::optional<FileIdentity>> identity_;
};

}  // namespace queltrix
