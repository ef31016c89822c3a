// The names of a batch's list, or the lines of a log, read in blocks and
// handed out one at a time, so that memory stays the same however long the
// list is.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/os_services.h"

namespace queltrix {

// One name of the list, valid until the next is asked for.
struct ListEntry {
  enum class Kind { name, end, read_error };
  Kind kind = Kind::end;
  std::string_view text;
  bool too_long = false;       // cut to the reader's limit
  bool ended_in_full = false;  // ended at a line end or NUL, not at the list's end
};

class ListReader {
 public:
  // Names longer than the limit are cut to it and said to be too long.
  ListReader(OsServices& os, std::size_t limit);

  // The next name: it ends at LF (a CR before it is dropped) or NUL; empty
  // ones are skipped.
  ListEntry next();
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
  std::string name_;
};

}  // namespace queltrix
