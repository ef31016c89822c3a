#include "sequence/list_reader.h"

#include <algorithm>
#include <cstring>

#include "shared/utf8.h"

namespace queltrix {
namespace {

constexpr std::size_t BLOCK_SIZE = 64 * 1024;
// The start of a list without a mark that its form is told from, unless
// the list is shorter or its form shows sooner.
constexpr std::size_t FORM_SPAN = 512;
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";  // U+FFFD

// What the zero bytes of a list's start show.
struct ZerosSeen {
  bool any = false;
  // Two zeros with one byte between them: a name of one byte if zeros ended
  // names, a character of ASCII in UTF-16.
  bool two_apart = false;
  bool zero_unit = false;      // a UTF-16 unit of two zeros: NUL
  bool le_line_end = false;    // LF as a little-endian unit
  bool be_line_end = false;    // LF as a big-endian unit
  bool le_ascii_unit = false;  // a unit of one byte and a zero after it
  bool be_ascii_unit = false;  // a unit of a zero and one byte after it
  bool line_feed = false;      // an LF byte anywhere
};

ZerosSeen zeros_of(std::string_view start) {
  ZerosSeen seen;
  for (std::size_t at = 0; at < start.size(); ++at) {
    seen.line_feed = seen.line_feed || start[at] == '\n';
    if (start[at] != '\0') {
      continue;
    }
    seen.any = true;
    if ((at == 1 && start[0] != '\0') ||
        (at >= 2 && start[at - 2] == '\0' && start[at - 1] != '\0')) {
      seen.two_apart = true;
    }
  }
  for (std::size_t at = 0; at + 1 < start.size(); at += 2) {
    const char first = start[at];
    const char second = start[at + 1];
    seen.zero_unit = seen.zero_unit || (first == '\0' && second == '\0');
    seen.le_line_end = seen.le_line_end || (first == '\n' && second == '\0');
    seen.be_line_end = seen.be_line_end || (first == '\0' && second == '\n');
    seen.le_ascii_unit = seen.le_ascii_unit || (first != '\0' && second == '\0');
    seen.be_ascii_unit = seen.be_ascii_unit || (first == '\0' && second != '\0');
  }
  return seen;
}

enum class Form { bytes, utf16le, utf16be, unclear };

// No zero: bytes. Zeros far apart, and no LF that is a UTF-16 unit: bytes,
// names ended by NUL. Zeros two apart are UTF-16's, of the byte order its
// LF units have, or, names ended by NUL units, the order all its units of
// ASCII have. Anything else could be read more than one way.
Form form_of(const ZerosSeen& seen) {
  if (!seen.any) {
    return Form::bytes;
  }
  if (!seen.two_apart) {
    return seen.le_line_end || seen.be_line_end ? Form::unclear : Form::bytes;
  }
  if (seen.le_line_end != seen.be_line_end) {
    return seen.le_line_end ? Form::utf16le : Form::utf16be;
  }
  if (!seen.le_line_end && seen.zero_unit && seen.le_ascii_unit != seen.be_ascii_unit) {
    return seen.le_ascii_unit ? Form::utf16le : Form::utf16be;
  }
  return Form::unclear;
}

// Whether the start in hand is enough to tell the form: the whole span, or
// sooner lines of UTF-16, or a line of bytes without a zero, so that a list
// typed at a terminal or written line by line goes on as it comes.
bool form_settled(std::string_view start) {
  const ZerosSeen seen = zeros_of(start);
  return start.size() >= FORM_SPAN || (!seen.any && seen.line_feed) ||
         (seen.two_apart && seen.le_line_end != seen.be_line_end);
}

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
  if (at_end_ || failed_ || interrupted_) {
    return false;
  }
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

std::string_view ListReader::raw_in_hand() const {
  return {raw_.get() + raw_begin_, raw_end_ - raw_begin_};
}

// The first bytes tell the encoding: a UTF-8 mark, dropped; a UTF-16 mark of
// either byte order; without a mark, the zero bytes of the start.
void ListReader::take_form() {
  while (raw_in_hand().size() < UTF8_MARK.size() && read_raw()) {
  }
  const std::string_view start = raw_in_hand();
  if (start.starts_with(UTF8_MARK)) {
    raw_begin_ += UTF8_MARK.size();
    encoding_ = Encoding::as_written;
    return;
  }
  if (start.starts_with("\xFF\xFE")) {
    raw_begin_ += 2;
    encoding_ = Encoding::utf16le;
    return;
  }
  if (start.starts_with("\xFE\xFF")) {
    raw_begin_ += 2;
    encoding_ = Encoding::utf16be;
    return;
  }
  while (!form_settled(raw_in_hand()) && read_raw()) {
  }
  if (failed_ || interrupted_) {
    return;
  }
  switch (form_of(zeros_of(raw_in_hand()))) {
    case Form::bytes:
      take_bytes();
      break;
    case Form::utf16le:
      encoding_ = Encoding::utf16le;
      break;
    case Form::utf16be:
      encoding_ = Encoding::utf16be;
      break;
    case Form::unclear:
      // Refused before any name is handed out: nothing is taken on a guess.
      form_unclear_ = true;
      failed_ = true;
      break;
  }
}

// Bytes are UTF-8 or the writer's code page; ASCII is the same in both, so
// only a host with a code page has anything to tell.
void ListReader::take_bytes() {
  code_page_ = os_.list_code_page();
  encoding_ = code_page_ ? Encoding::ascii_so_far : Encoding::as_written;
}

// The first block that holds a byte past ASCII tells which, for the whole
// list: UTF-8 when all of it is (a sequence its end cuts included), else the
// code page.
void ListReader::tell_utf8_from_code_page() {
  const bool past_ascii = std::any_of(decoded_.begin(), decoded_.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (past_ascii) {
    encoding_ = is_utf8(decoded_, !at_end_) ? Encoding::as_written : Encoding::code_page;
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
  // At the list's end a unit it cut short is still to be handed out.
  const bool all_handed_out = at_end_ && raw_begin_ == raw_end_ && high_surrogate_ == 0;
  if (all_handed_out || failed_ || interrupted_) {
    return false;
  }
  decoded_.clear();
  begin_ = 0;
  undecodable_at_.clear();
  next_undecodable_ = 0;
  if (encoding_ == Encoding::undecided) {
    take_form();
    if (failed_ || interrupted_) {
      return false;
    }
  }
  const bool utf16 = encoding_ == Encoding::utf16le || encoding_ == Encoding::utf16be;
  while (decoded_.empty()) {
    if (raw_begin_ == raw_end_ && !read_raw()) {
      break;
    }
    if (!utf16) {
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
  if (encoding_ == Encoding::ascii_so_far) {
    tell_utf8_from_code_page();
  }
  // How names end: at NUL when the bytes in hand hold a NUL anywhere
  // (a first name may hold an LF before the first NUL), else at LF once one
  // is seen.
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
    if (encoding_ == Encoding::code_page && !name_.empty()) {
      name_ = os_.utf8_of_code_page(*code_page_, name_);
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
