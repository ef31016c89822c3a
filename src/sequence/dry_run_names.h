// What a dry run's own earlier entries would have done to the names of each
// directory, so that a later entry is predicted as the real run would meet
// it: a name its rename would free, a name that would hold a file that is
// still under another name on disk, and which files would have left the
// names the disk has them under. Keyed by the directory's identity and the
// name as the host compares names. Memory grows only with the renames
// predicted: three small records each, kept in blocks, one slot of a hash
// table per name record, and the file's identity.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "host/os_services.h"

namespace queltrix {

class DryRunNames {
 public:
  enum class State { as_on_disk, freed, holds };
  struct Looked {
    State state = State::as_on_disk;
    std::string_view held;  // for holds: the name the file was read under on disk
  };

  // The directory's number among those seen, from its identity.
  std::uint32_t directory_number(const FileIdentity& identity);

  Looked look(std::uint32_t directory, std::string_view key) const;
  // Whether the name would be taken, where earlier entries decide it (they
  // would put a file there or free it); none where the disk decides.
  std::optional<bool> taken(std::uint32_t directory, std::string_view key) const;
  // The rename of the file read under `read_name` (the file from holds, or
  // the one under from on disk) from the key `from` to the key `to`: from is
  // freed, to holds the file, and the file has left its name on disk.
  // Returns false when there is no memory left to remember it, or a name is
  // longer than a record takes.
  bool rename(std::uint32_t directory, std::string_view from, std::string_view to,
              std::string_view read_name, const FileIdentity& file);
  // Whether an earlier entry would have renamed the file away from the name
  // the disk has it under. Where names have no case a directory can still
  // hold two entries of one key, and a freed key then still reaches the one
  // left in place.
  bool moved(const FileIdentity& file) const;

 private:
  // A record: the directory's number, the record of the file it holds (its
  // place + 1; 0 for a freed name), the text's length, then the text. A name
  // record's text is a key, and the hash table finds it; a file record's is
  // the name the file was read under on disk, and only a name record's held
  // reaches it.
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
  // A new record's place + 1; 0 without memory.
  std::uint32_t add_record(std::uint32_t directory, std::string_view text);
  // The record of the name, added when it is not there yet; 0 without memory.
  std::uint32_t record_of(std::uint32_t directory, std::string_view key);
  bool grow_slots();

  struct IdentityHash {
    std::size_t operator()(const FileIdentity& file) const {
      return std::hash<std::uint64_t>{}(file.index ^ (file.index_high * 31) ^ (file.volume << 1));
    }
  };

  std::vector<FileIdentity> directories_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t block_used_ = BLOCK;    // bytes used of the last block
  std::vector<std::uint32_t> slots_;  // a record's place + 1; a power of two long
  std::size_t records_ = 0;           // name records
  std::unordered_set<FileIdentity, IdentityHash> moved_;
};

}  // namespace queltrix
