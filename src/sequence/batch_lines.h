// What a batch and an undo share: the directory they work in, their list,
// and what they write: one line per name, padded like the report line, the
// summary, and the progress line on a terminal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/os_services.h"
#include "run/data_area.h"
#include "shared/control_characters.h"

namespace queltrix {

struct Run;

// A listed name: what comes before its last separator names the directory the
// run happens in, the rest is the run's own name.
struct ListedName {
  std::string_view directory;  // up to and including the last "\\" or "/"
  std::string_view own_name;
};
ListedName split_listed_name(std::string_view name, std::string_view separators = "\\/");

// The directory a batch or an undo works in: entered only when a name's
// directory differs from the last one's.
class DirectoryInHand {
 public:
  explicit DirectoryInHand(OsServices& os) : os_(os) {}
  // What entering the directory answered: OS_OK, or the host's error code.
  std::uint16_t enter(std::string_view directory);
  // Which directory it is, asked once per directory entered.
  std::optional<FileIdentity> identity();

 private:
  OsServices& os_;
  std::string directory_;  // empty: the directory the program started in
  std::uint16_t error_ = OS_OK;
  std::optional<std::optional<FileIdentity>> identity_;
};

// Opens the list (standard input, or the file named after the option groups)
// for a batch or an undo. Ends the program's run with the open's run error
// when the named file cannot be opened. A list typed at a terminal gets one
// line on standard error that says how to end it.
bool open_the_list(Run& program);

// A listed name is one file: its last component goes to a run whole, so one
// the run would cut (at a blank, or past what the open takes) names no file.
bool reaches_the_run_whole(std::string_view own_name);

// A name as a line shows it: a control character would act on the terminal or
// break the log's lines, so it is shown as "?"; under whole names a C1
// control too, its two bytes as one "?".
std::string shown_name(std::string_view name, bool whole);

// "NAME: Run time error number: NNN", the number in three digits.
std::string run_error_line(std::string_view shown, std::uint8_t number);

// The log of a batch: every line goes out in full or the log has failed.
class BatchLog {
 public:
  explicit BatchLog(OsServices& os) : os_(os) {}
  // Writes the text padded to 79, then CR LF; false once any write failed.
  bool line(std::string_view text);
  // The banner: its 51 characters as they stand, then CR LF.
  bool banner(std::string_view text);
  bool failed() const { return failed_; }

 private:
  bool write_buffer();

  OsServices& os_;
  std::string buffer_;
  bool failed_ = false;
};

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
std::uint8_t finish_the_log(OsServices& os, BatchLog& log, const Tally& tally, bool dry_run,
                            bool interrupted);

// One line on standard error, rewritten in place at most ten times a second,
// only when standard error is a terminal.
//
// It is not shown when standard output goes to the same terminal: the log's
// own lines show the batch going on there, and the two would run into each
// other. It is cut to one column less than the terminal is wide, so that it
// never wraps and its clearing reaches all of it.
class Progress {
 public:
  Progress(OsServices& os, bool dry_run);
  // Once the list is open: its size, the terminal's width, the clock.
  void start();
  void update(const Tally& tally, std::uint64_t list_bytes_read);
  void clear();

 private:
  OsServices& os_;
  bool on_;
  bool dry_run_;
  std::size_t width_ = 80;
  std::optional<std::uint64_t> list_size_;
  std::uint64_t last_ms_ = 0;
  std::size_t shown_ = 0;  // length of the line on the terminal
};

}  // namespace queltrix
