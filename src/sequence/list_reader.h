// The names of a batch's list, or the lines of a log, read in blocks and
// handed out one at a time, so that memory stays the same however long the
// list is. A list is read as its writer wrote it, in one encoding
// throughout: a UTF-8 mark is dropped, UTF-16 after its mark is decoded to
// UTF-8. Without a mark the zero bytes of its start tell its form: none,
// bytes; far apart, bytes with names ended by NUL (as find -print0 writes
// them); two apart, with line ends or NULs of one byte order, UTF-16 of
// that order (as cmd /u writes it). A start that fits more than one form is
// refused. A list of bytes that is not UTF-8 is decoded from the code page
// its writer used, where the host names one. Names end at NUL when the
// first bytes decoded hold a NUL, else at LF, a CR before it dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/os_services.h"

namespace queltrix {

// One name of the list, valid until the next is asked for.
struct ListEntry {
  enum class Kind { name, end, read_error, interrupted };
  Kind kind = Kind::end;
  std::string_view text;
  bool too_long = false;       // cut to the reader's limit
  bool ended_in_full = false;  // ended at its separator, not at the list's end
  // Held UTF-16 that does not decode (a lone surrogate, a unit cut short),
  // shown as U+FFFD: no name of the host's, so none is looked for.
  bool undecodable = false;
};

// Where a batch's names come from: a list, or the arguments themselves.
class NameSource {
 public:
  virtual ListEntry next() = 0;
  // How much of a list file was read, for the progress line.
  virtual std::uint64_t bytes_read() const = 0;
  // Whether the rest can be read without waiting on whoever writes it: a
  // file, or the arguments; not a pipe or a terminal.
  virtual bool rest_is_at_hand() = 0;
  // Whether the next name is in hand already: taking it asks the host for
  // nothing, so it cannot wait.
  virtual bool name_at_hand() const = 0;

 protected:
  ~NameSource() = default;
};

// The names given as arguments, each as it stands.
class ArgumentNames final : public NameSource {
 public:
  explicit ArgumentNames(const std::vector<std::string>& names) : names_(names) {}
  ListEntry next() override;
  std::uint64_t bytes_read() const override { return 0; }
  bool rest_is_at_hand() override { return true; }
  bool name_at_hand() const override;

 private:
  const std::vector<std::string>& names_;
  std::size_t next_ = 0;
};

class ListReader final : public NameSource {
 public:
  // Names longer than the limit are cut to it and said to be too long.
  ListReader(OsServices& os, std::size_t limit);

  // The next name; empty ones are skipped.
  ListEntry next() override;
  std::uint64_t bytes_read() const override { return bytes_read_; }
  bool rest_is_at_hand() override { return os_.list_size().has_value(); }
  bool name_at_hand() const override;
  // Whether the list held anything but its mark.
  bool held_anything() const { return held_anything_; }
  // Whether the list was refused, unread, for a start that fits UTF-16 and
  // names ended by NUL alike (or neither). Its next entry is a read error.
  bool form_unclear() const { return form_unclear_; }

 private:
  enum class Encoding {
    undecided,
    ascii_so_far,  // UTF-8 or the writer's code page: told by the first byte past ASCII
    as_written,    // UTF-8, or bytes that are names as they stand
    code_page,
    utf16le,
    utf16be,
  };
  enum class Separator { undecided, line_end, nul };

  bool refill();
  bool read_raw();
  std::string_view raw_in_hand() const;
  void take_form();
  void take_bytes();
  void tell_utf8_from_code_page();
  void decode_utf16();
  void append_undecodable();
  bool takes_undecodable();

  OsServices& os_;
  std::size_t limit_;
  std::unique_ptr<char[]> raw_;
  std::size_t raw_begin_ = 0;
  std::size_t raw_end_ = 0;
  std::string decoded_;    // the bytes handed out, after the mark and decoding
  std::size_t begin_ = 0;  // next byte of decoded_
  // Where in decoded_ each U+FFFD for UTF-16 that did not decode begins, and
  // the next of them not yet taken.
  std::vector<std::size_t> undecodable_at_;
  std::size_t next_undecodable_ = 0;
  char16_t high_surrogate_ = 0;
  Encoding encoding_ = Encoding::undecided;
  std::optional<std::uint32_t> code_page_;  // of the list's writer, asked once
  Separator separator_ = Separator::undecided;
  std::uint64_t bytes_read_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  bool interrupted_ = false;
  bool held_anything_ = false;
  bool form_unclear_ = false;
  std::string name_;
};

}  // namespace queltrix
