// The log a batch and an undo write on standard output: its opening, one
// line per name, padded like the report line, and the summary at its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/os_services.h"
#include "sequence/listed_names.h"

namespace queltrix {

struct Run;

// A name as a line shows it: a control character would act on the terminal or
// break the log's lines, so it is shown as "?"; a C1 control in UTF-8 too,
// its two bytes as one "?".
std::string shown_name(std::string_view name);

// "NAME: Run time error number: NNN", the number in three digits.
std::string run_error_line(std::string_view shown, std::uint8_t number);

// Every line goes out in full or the log has failed.
class BatchLog {
 public:
  // A log padded or not, as its naming says.
  BatchLog(OsServices& os, bool pads) : os_(os), pads_(pads) {}
  // Writes the text, padded with blanks to 79 characters (not bytes: a name
  // with accents takes as much of the line as one without) where the log is
  // padded, then CR LF; false once any write failed.
  bool line(std::string_view text);
  // The banner: its 51 characters as they stand, then CR LF.
  bool banner(std::string_view text);
  bool failed() const { return failed_; }

 private:
  bool write_buffer();

  OsServices& os_;
  bool pads_;
  std::string buffer_;
  bool failed_ = false;
};

// The opening a batch and an undo share. The banner is the log's first line,
// so that no rename is made that no log would record; then an interrupt that
// came meanwhile is acted on. Returns the status to end with, or none to go on.
std::optional<std::uint8_t> start_the_log(Run& run, BatchLog& log);

// Opens the list (standard input, or the file named after the option groups),
// the batch's names or the undo's log, as `what` says. A file that cannot be
// opened ends the run with the open's run error; a list that is the very file
// the log goes to is refused. A list typed at a terminal gets one line on
// standard error that says how to end it. Returns the status to end with, or
// none to go on.
std::optional<std::uint8_t> open_the_list(Run& run, BatchLog& log, std::string_view what);

struct Tally {
  std::uint64_t names = 0;
  std::uint64_t renamed = 0;
  std::uint64_t not_recognised = 0;
  std::uint64_t not_changed = 0;
  std::uint64_t run_errors = 0;
  std::uint64_t untouched = 0;
};

// "Names: 12, renamed: 7, not recognised: 3, not changed: 1, run errors: 1",
// with "would be renamed" in a dry run and the untouched names after an
// interrupt; as two lines (or more) where one would pass 79 characters, each
// but the last ending in its comma.
std::vector<std::string> summary_lines(const Tally& tally, bool dry_run, bool interrupted);

// The end of a batch or an undo: back to the directory the program started
// in, the summary, and the status: 150 after an interrupt, 32 when a name had
// a run error or the log could not be written, else 0.
std::uint8_t finish_the_log(DirectoryInHand& directory, BatchLog& log, const Tally& tally,
                            bool dry_run, bool interrupted);

}  // namespace queltrix
