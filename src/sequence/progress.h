// The progress of a batch on a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "host/os_services.h"
#include "sequence/batch_log.h"

namespace queltrix {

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
