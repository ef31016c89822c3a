/*
 * Remembers in memory what the renames of a dry run would have done, so that later names can be
 * judged as if they had happened. Records of a directory number, a held file and a name are packed
 * into blocks; a hash table of slots finds them. Slots and held fields store a record's place plus
 * one, leaving 0 for "none". rename changes this state, while look, taken and moved read it.
 */
#include "sequence/dry_run_names.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>

namespace queltrix {
namespace {

// A power of two, as slot_of masks the hash with the size less one; doubling keeps it so.
constexpr std::size_t FIRST_SLOTS = 64;
// The length of a key is stored in two bytes.
constexpr std::size_t LONGEST_KEY = 0xFFFF;

std::size_t hash_of(std::uint32_t directory, std::string_view key) {
  return std::hash<std::string_view>{}(key)*31 + directory;
}

}  // namespace

// A place is the block's number times the block size, plus the offset.
DryRunNames::RecordHead DryRunNames::head(std::uint32_t place) const {
  // Fields are copied out because a record can start at any offset, where a direct 32-bit read
  // might be misaligned.
  const char* at = blocks_[place / BLOCK].get() + place % BLOCK;
  RecordHead read{};
  std::memcpy(&read.directory, at, 4);
  std::memcpy(&read.held, at + 4, 4);
  std::memcpy(&read.length, at + 8, 2);
  return read;
}

std::string_view DryRunNames::key(std::uint32_t place) const {
  return {blocks_[place / BLOCK].get() + place % BLOCK + HEAD_SIZE, head(place).length};
}

void DryRunNames::set_held(std::uint32_t place, std::uint32_t held) {
  std::memcpy(blocks_[place / BLOCK].get() + place % BLOCK + 4, &held, 4);
}

// The number is the position in directories_, so entries must stay in order once handed out.
std::uint32_t DryRunNames::directory_number(const FileIdentity& identity) {
  const auto found = std::find(directories_.begin(), directories_.end(), identity);
  if (found != directories_.end()) {
    return static_cast<std::uint32_t>(found - directories_.begin());
  }
  directories_.push_back(identity);
  return static_cast<std::uint32_t>(directories_.size() - 1);
}

// Probes slot by slot, wrapping at the end, to the key's slot or the first empty one. It needs a
// table with at least one empty slot, or the search would not end; record_of sees to that.
std::size_t DryRunNames::slot_of(std::uint32_t directory, std::string_view wanted) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash_of(directory, wanted) & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots_[at];
    if (slot == 0 || (head(slot - 1).directory == directory && key(slot - 1) == wanted)) {
      return at;
    }
  }
}

DryRunNames::Looked DryRunNames::look(std::uint32_t directory, std::string_view wanted) const {
  if (slots_.empty()) {
    return {};
  }
  const std::uint32_t slot = slots_[slot_of(directory, wanted)];
  if (slot == 0) {
    return {};
  }
  // A record holding 0 means the name was given up; otherwise it leads to a second record, whose
  // key is the name the file was read by.
  const std::uint32_t held = head(slot - 1).held;
  if (held == 0) {
    return {State::freed, {}};
  }
  return {State::holds, key(held - 1)};
}

// No value means that no rename touched the name, so the disk has to answer.
std::optional<bool> DryRunNames::taken(std::uint32_t directory, std::string_view wanted) const {
  switch (look(directory, wanted).state) {
    case State::holds:
      return true;
    case State::freed:
      return false;
    case State::as_on_disk:
      break;
  }
  return std::nullopt;
}

bool DryRunNames::grow_slots() {
  const std::size_t size = slots_.empty() ? FIRST_SLOTS : slots_.size() * 2;
  std::vector<std::uint32_t> old;
  old.swap(slots_);
  try {
    // The new table must be in place before the loop below, since slot_of searches slots_. If
    // memory runs out, the old table is swapped back. Records stay where they are.
    slots_.assign(size, 0);
  } catch (const std::bad_alloc&) {
    slots_.swap(old);
    return false;
  }
  for (const std::uint32_t slot : old) {
    if (slot != 0) {
      slots_[slot_of(head(slot - 1).directory, key(slot - 1))] = slot;
    }
  }
  return true;
}

std::uint32_t DryRunNames::add_record(std::uint32_t directory, std::string_view text) {
  const std::size_t size = HEAD_SIZE + text.size();
  // A record is not split over two blocks; the rest of a full block stays unused.
  if (block_used_ + size > BLOCK) {
    if (blocks_.size() >= 0xFFFFFFFFu / BLOCK) {
      return 0;  // places are 32 bits
    }
    try {
      // Room is made first so that emplace_back cannot throw while the new block has no owner.
      blocks_.reserve(blocks_.size() + 1);
      blocks_.emplace_back(new char[BLOCK]);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    block_used_ = 0;
  }
  const auto place = static_cast<std::uint32_t>((blocks_.size() - 1) * BLOCK + block_used_);
  char* record = blocks_.back().get() + block_used_;
  const auto length = static_cast<std::uint16_t>(text.size());
  const std::uint32_t freed = 0;
  std::memcpy(record, &directory, 4);
  std::memcpy(record + 4, &freed, 4);
  std::memcpy(record + 8, &length, 2);
  std::memcpy(record + HEAD_SIZE, text.data(), text.size());
  block_used_ += size;
  return place + 1;
}

std::uint32_t DryRunNames::record_of(std::uint32_t directory, std::string_view wanted) {
  // Keeps the table at most three quarters full: 64 slots take 48 records, and the 49th doubles
  // them (49 * 4 = 196 > 192). An empty table grows here too. Growing must precede slot_of, as it
  // moves the slots.
  if ((records_ + 1) * 4 > slots_.size() * 3 && !grow_slots()) {
    return 0;
  }
  const std::size_t at = slot_of(directory, wanted);
  if (slots_[at] != 0) {
    return slots_[at];
  }
  const std::uint32_t added = add_record(directory, wanted);
  if (added != 0) {
    ++records_;
    slots_[at] = added;
  }
  return added;
}

bool DryRunNames::rename(std::uint32_t directory, std::string_view from, std::string_view to,
                         std::string_view read_name, const FileIdentity& file) {
  if (from.size() > LONGEST_KEY || to.size() > LONGEST_KEY || read_name.size() > LONGEST_KEY) {
    return false;
  }
  const std::uint32_t from_record = record_of(directory, from);
  if (from_record == 0) {
    return false;
  }
  // The file from holds, renamed there earlier, or else the file on disk
  // under the name it was read by: a freed key may still reach another entry
  // of that key.
  const std::uint32_t held = head(from_record - 1).held;
  // After a to b, then b to c, b's held record passes to c, so c still leads to the name first
  // read. This file record gets no slot and is not counted in records_.
  const std::uint32_t file_record = held != 0 ? held : add_record(directory, read_name);
  const std::uint32_t to_record = file_record == 0 ? 0 : record_of(directory, to);
  if (to_record == 0) {
    return false;
  }
  try {
    moved_.insert(file);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Freed first, then filled: if both names are the same record, it ends up holding the file.
  set_held(from_record - 1, 0);
  set_held(to_record - 1, file_record);
  return true;
}

// Goes by the file's identity, so a file renamed back to its first name still counts as moved.
bool DryRunNames::moved(const FileIdentity& file) const {
  return moved_.contains(file);
}

}  // namespace queltrix
