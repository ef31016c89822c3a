#include "sequence/list_reader.h"

#include <cstring>

#include "shared/utf8.h"

namespace queltrix {
namespace {

constexpr std::size_t BLOCK_SIZE = 64 * 1024;
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

ListEntry ArgumentNames::next() {
  ListEntry entry;
  if (next_ < names_.size()) {
    entry.kind = ListEntry::Kind::name;
    entry.text = names_[next_++];
    entry.ended_in_full = true;
  }
  return entry;
}

bool ArgumentNames::name_at_hand() const {
  return next_ < names_.size();
}

// A name ends at its separator before the held bytes do, and is not one of
// the empty ones next() skips (in a list of lines, a lone CR before LF is
// dropped and leaves nothing).
bool ListReader::name_at_hand() const {
  if (separator_ == Separator::undecided || failed_ || interrupted_) {
    return false;
  }
  const char separator = separator_ == Separator::nul ? '\0' : '\n';
  const std::string_view held = std::string_view(decoded_).substr(begin_);
  std::size_t at = 0;
  for (std::size_t end; (end = held.find(separator, at)) != std::string_view::npos; at = end + 1) {
    const std::string_view name = held.substr(at, end - at);
    if (!name.empty() && !(separator_ == Separator::line_end && name == "\r")) {
      return true;
    }
  }
  return false;
}

ListReader::ListReader(OsServices& os, std::size_t limit)
    : os_(os), limit_(limit), raw_(new char[BLOCK_SIZE]) {}

// Appends what the host gives to the raw bytes not yet decoded.
bool ListReader::read_raw() {
  if (raw_begin_ > 0) {
    std::memmove(raw_.get(), raw_.get() + raw_begin_, raw_end_ - raw_begin_);
    raw_end_ -= raw_begin_;
    raw_begin_ = 0;
  }
  const ReadAnswer answer = os_.read_list(raw_.get() + raw_end_, BLOCK_SIZE - raw_end_);
  if (answer.interrupted) {
    interrupted_ = true;
    return false;
  }
  if (!answer.ok) {
    failed_ = true;
    return false;
  }
  if (answer.count == 0) {
    at_end_ = true;
    return false;
  }
  raw_end_ += answer.count;
  bytes_read_ += answer.count;
  return true;
}

// The first bytes tell the encoding: a UTF-8 mark, dropped; a UTF-16 mark of
// either byte order; anything else is taken as bytes.
void ListReader::take_mark() {
  while (raw_end_ - raw_begin_ < UTF8_MARK.size() && read_raw()) {
  }
  const std::string_view start(raw_.get() + raw_begin_, raw_end_ - raw_begin_);
  if (start.starts_with(UTF8_MARK)) {
    raw_begin_ += UTF8_MARK.size();
    encoding_ = Encoding::utf8;
  } else if (start.starts_with("\xFF\xFE")) {
    raw_begin_ += 2;
    encoding_ = Encoding::utf16le;
  } else if (start.starts_with("\xFE\xFF")) {
    raw_begin_ += 2;
    encoding_ = Encoding::utf16be;
  } else {
    encoding_ = Encoding::utf8;
  }
}

// U+FFFD in place of UTF-16 that does not decode, its place noted: the name
// that holds it is refused, while a U+FFFD the list itself holds is a name's.
void ListReader::append_undecodable() {
  undecodable_at_.push_back(decoded_.size());
  decoded_ += REPLACEMENT;
}

// Whether the byte at begin_ starts a U+FFFD for UTF-16 that did not decode.
bool ListReader::takes_undecodable() {
  if (next_undecodable_ < undecodable_at_.size() && undecodable_at_[next_undecodable_] == begin_) {
    ++next_undecodable_;
    return true;
  }
  return false;
}

// Complete units of the raw bytes to UTF-8; an odd byte waits for the next
// read.
void ListReader::decode_utf16() {
  const bool little = encoding_ == Encoding::utf16le;
  while (raw_end_ - raw_begin_ >= 2) {
    const auto first = static_cast<unsigned char>(raw_[raw_begin_]);
    const auto second = static_cast<unsigned char>(raw_[raw_begin_ + 1]);
    raw_begin_ += 2;
    const auto unit = static_cast<char16_t>(little ? (second << 8 | first) : (first << 8 | second));
    if (high_surrogate_ != 0) {
      const char16_t high = high_surrogate_;
      high_surrogate_ = 0;
      if (is_low_surrogate(unit)) {
        append_utf8(decoded_, code_point_of(high, unit));
        continue;
      }
      append_undecodable();
    }
    if (is_high_surrogate(unit)) {
      high_surrogate_ = unit;
    } else if (is_low_surrogate(unit)) {
      append_undecodable();
    } else {
      append_utf8(decoded_, unit);
    }
  }
}

bool ListReader::refill() {
  if (at_end_ || failed_ || interrupted_) {
    return false;
  }
  decoded_.clear();
  begin_ = 0;
  undecodable_at_.clear();
  next_undecodable_ = 0;
  if (encoding_ == Encoding::undecided) {
    take_mark();
  }
  while (decoded_.empty()) {
    if (raw_begin_ == raw_end_ && !read_raw()) {
      break;
    }
    if (encoding_ == Encoding::utf8) {
      decoded_.assign(raw_.get() + raw_begin_, raw_end_ - raw_begin_);
      raw_begin_ = raw_end_;
    } else {
      decode_utf16();
      if (decoded_.empty() && !read_raw()) {
        break;
      }
    }
  }
  if (decoded_.empty() && at_end_ && (high_surrogate_ != 0 || raw_begin_ != raw_end_)) {
    append_undecodable();  // a unit cut short by the list's end
    high_surrogate_ = 0;
    raw_begin_ = raw_end_;
  }
  held_anything_ = held_anything_ || !decoded_.empty();
  // The list's form: NUL-ended when the bytes in hand hold a NUL anywhere
  // (a first name may hold an LF before the first NUL), else ended at LF
  // once one is seen.
  if (separator_ == Separator::undecided) {
    if (decoded_.find('\0') != std::string::npos) {
      separator_ = Separator::nul;
    } else if (decoded_.find('\n') != std::string::npos) {
      separator_ = Separator::line_end;
    }
  }
  return !decoded_.empty();
}

ListEntry ListReader::next() {
  for (;;) {
    ListEntry entry;
    name_.clear();
    bool carriage_return = false;  // the last byte taken was a CR, held back
    for (;;) {
      if (begin_ == decoded_.size() && !refill()) {
        break;
      }
      entry.undecodable = takes_undecodable() || entry.undecodable;
      const char c = decoded_[begin_++];
      // In a NUL-ended list, LF and CR are bytes of a name like any other.
      if ((c == '\0' && separator_ == Separator::nul) ||
          (c == '\n' && separator_ == Separator::line_end)) {
        if (c == '\0' && carriage_return && name_.size() < limit_ + 1) {
          name_.push_back('\r');  // held back before the list's form was known
        }
        entry.ended_in_full = true;
        break;
      }
      if (carriage_return && name_.size() < limit_ + 1) {
        name_.push_back('\r');
      }
      carriage_return = c == '\r' && separator_ != Separator::nul;
      if (!carriage_return && name_.size() < limit_ + 1) {  // one past the limit: too long
        name_.push_back(c);
      }
    }
    // A CR is dropped only where an LF follows it.
    if (carriage_return && !entry.ended_in_full && name_.size() < limit_ + 1) {
      name_.push_back('\r');
    }
    if (failed_) {
      entry.kind = ListEntry::Kind::read_error;
      return entry;
    }
    if (interrupted_) {
      entry.kind = ListEntry::Kind::interrupted;
      return entry;
    }
    if (name_.size() > limit_) {
      name_.resize(limit_);
      entry.too_long = true;
    }
    if (!name_.empty()) {
      entry.kind = ListEntry::Kind::name;
      entry.text = name_;
      return entry;
    }
    if (!entry.ended_in_full) {
      return entry;
    }
  }
}

}  // namespace queltrix
