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

ListReader::Next ListReader::next(std::string& name) {
  for (;;) {
    name.clear();
    too_long_ = false;
    ended_in_full_ = false;
    for (;;) {
      if (begin_ == end_ && !refill()) {
        break;
      }
      const char c = block_[begin_++];
      if (c == '\n' || c == '\0') {
        ended_in_full_ = true;
        break;
      }
      if (name.size() < limit_ + 1) {  // one past the limit tells it is too long
        name.push_back(c);
      }
    }
    if (failed_) {
      return Next::read_error;
    }
    if (!name.empty() && name.back() == '\r' && name.size() <= limit_) {
      name.pop_back();
    }
    if (name.size() > limit_) {
      name.resize(limit_);
      too_long_ = true;
    }
    if (!name.empty()) {
      return Next::name;
    }
    if (!ended_in_full_) {
      return Next::end;
    }
  }
}

}  // namespace queltrix
