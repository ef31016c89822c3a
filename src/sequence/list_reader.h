// The names of a batch's list, or the lines of a log, read in blocks and
// handed out one at a time, so that memory stays the same however long the
// list is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/os_services.h"

namespace queltrix {

class ListReader {
 public:
  // Names longer than the limit are cut to it and said to be too long.
  ListReader(OsServices& os, std::size_t limit);

  enum class Next { name, end, read_error };

  // The next name: it ends at LF (a CR before it is dropped) or NUL; empty
  // ones are skipped.
  Next next(std::string& name);
  // The name just handed out was longer than the limit.
  bool too_long() const { return too_long_; }
  // The name just handed out ended at a line end or NUL, not at the list's end.
  bool ended_in_full() const { return ended_in_full_; }
  std::uint64_t bytes_read() const { return bytes_read_; }

 private:
  bool refill();

  OsServices& os_;
  std::size_t limit_;
  std::unique_ptr<char[]> block_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t bytes_read_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool too_long_ = false;
  bool ended_in_full_ = false;
};

}  // namespace queltrix
