// What a dry run's own earlier entries would have done to the names of each
// directory, so that a later entry is predicted as the real run would meet
// it: a name its rename would free, and a name that would hold a file that
// is still under another name on disk. Keyed by the directory's identity and
// the name as the host compares names. Memory grows only with the renames
// predicted: two small records each, kept in blocks, and one slot of a hash
// table per record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "host/os_services.h"

namespace queltrix {

class DryRunNames {
 public:
  enum class State { as_on_disk, freed, holds };
  struct Looked {
    State state = State::as_on_disk;
    std::string_view held;  // for holds: the name the file is under on disk
  };

  // The directory's number among those seen, from its identity.
  std::uint32_t directory_number(const FileIdentity& identity);

  Looked look(std::uint32_t directory, std::string_view key) const;
  // Whether the name would be taken, where earlier entries decide it (they
  // would put a file there or free it); none where the disk decides.
  std::optional<bool> taken(std::uint32_t directory, std::string_view key) const;
  // The rename of the file under `from` to `to`: from is freed, and to holds
  // what from held (the file under from on disk, or the file from held).
  // Returns false when there is no memory left to remember it, or a name is
  // longer than a record takes.
  bool rename(std::uint32_t directory, std::string_view from, std::string_view to);

 private:
  // A record: the directory's number, the record of the name it holds (its
  // place + 1; 0 for a freed name), the key's length, then the key.
  struct RecordHead {
    std::uint32_t directory;
    std::uint32_t held;
    std::uint16_t length;
  };
  static constexpr std::size_t HEAD_SIZE = 10;
  static constexpr std::size_t BLOCK = 1 << 20;

  RecordHead head(std::uint32_t place) const;
  std::string_view key(std::uint32_t place) const;
  void set_held(std::uint32_t place, std::uint32_t held);
  std::size_t slot_of(std::uint32_t directory, std::string_view key) const;
  // The record of the name, added when it is not there yet; 0 without memory.
  std::uint32_t record_of(std::uint32_t directory, std::string_view key);
  bool grow_slots();

  std::vector<FileIdentity> directories_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = BLOCK;    // bytes used of the last block
  std::vector<std::uint32_t> slots_;  // a record's place + 1; a power of two long
  std::size_t records_ = 0;
};

}  // namespace queltrix
