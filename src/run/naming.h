// How a run's names are read and made: as 8.3 names through the fields of
// the data area, or as the host's whole paths. The program's dispatch picks
// one from the settings and hands it to every run it makes, as the console
// is handed; no step asks the settings again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/os_services.h"

namespace queltrix {

struct Run;

// What building the new name came to.
enum class NewNameBuilt { built, does_not_fit, has_its_extension, too_long };

// How a log line "OLD changed to NEW" is split: the separators of the names'
// components, and, where names may hold the words themselves, which split is
// a rename's (whether NEW is what a batch gives OLD).
struct SplitTest {
  std::string_view separators = "\\/";
  std::function<bool(std::string_view from, std::string_view to)> renames;
};

class Naming {
 public:
  // The form the host is told these names are in.
  virtual NameForm form() const = 0;
  std::string_view separators(OsServices& os) const { return os.name_separators(form()); }

  // The names the program's arguments give, where names are taken from them;
  // none where the run takes its name from the command text.
  virtual std::optional<std::vector<std::string>> argument_names(OsServices& os) const = 0;
  // Whether a verdict may give an extension longer than three letters.
  virtual bool takes_long_extensions() const = 0;

  // The header capture of the run's name as these rules resolve it. Returns
  // whether the run goes on.
  virtual bool capture_header(Run& run) const = 0;
  // Builds the new name from the run's name and the verdict's extension, and
  // readies the rename request.
  virtual NewNameBuilt build_new_name(Run& run) const = 0;
  // The name to rename and the name to give it, once built.
  virtual std::string_view current_name(const Run& run) const = 0;
  virtual std::string_view new_name(const Run& run) const = 0;
  // Asks for the rename; RENAME_RESULT tells the outcome.
  virtual void request_rename(Run& run, const std::optional<FileIdentity>& file_read) const = 0;

  // A listed name's last component reaches its run as it stands.
  virtual bool reaches_a_run(std::string_view own_name) const = 0;
  // The name rules take the name for a file's: not refused, not a device.
  virtual bool names_a_file(OsServices& os, std::string_view own_name) const = 0;
  // NEW is the name a batch gives OLD, for an extension a verdict can give.
  virtual bool batch_gives(OsServices& os, std::string_view old_name,
                           std::string_view new_name) const = 0;
  virtual SplitTest log_split(OsServices& os) const = 0;

 protected:
  ~Naming() = default;
};

}  // namespace queltrix
