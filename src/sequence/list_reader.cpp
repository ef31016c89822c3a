#include "sequence/list_reader.h"

namespace queltrix {
namespace {

constexpr std::size_t BLOCK_SIZE = 64 * 1024;

}  // namespace

ListReader::ListReader(OsServices& os, std::size_t limit)
    : os_(os), limit_(limit), block_(new char[BLOCK_SIZE]) {}

bool ListReader::refill() {
  if (at_end_ || failed_) {
    return false;
  }
  const ReadAnswer answer = os_.read_list(block_.get(), BLOCK_SIZE);
  if (!answer.ok) {
    failed_ = true;
    return false;
  }
  if (answer.count == 0) {
    at_end_ = true;
    return false;
  }
  begin_ = 0;
  end_ = answer.count;
  bytes_read_ += answer.count;
  return true;
}

ListEntry ListReader::next() {
  for (;;) {
    ListEntry entry;
    name_.clear();
    for (;;) {
      if (begin_ == end_ && !refill()) {
        break;
      }
      const char c = block_[begin_++];
      if (c == '\n' || c == '\0') {
        entry.ended_in_full = true;
        break;
      }
      if (name_.size() < limit_ + 1) {  // one past the limit tells it is too long
        name_.push_back(c);
      }
    }
    if (failed_) {
      entry.kind = ListEntry::Kind::read_error;
      return entry;
    }
    if (!name_.empty() && name_.back() == '\r' && name_.size() <= limit_) {
      name_.pop_back();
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
