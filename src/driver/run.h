// The state of one run and its two ways of ending.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "driver/command_line.h"
#include "driver/data_area.h"
#include "host/os_services.h"

namespace queltrix {

struct DeviceEntry;

inline constexpr std::size_t READ_BUFFER_SIZE = 4096;

// INFILE while it is open.
struct FileEntry {
  Handle handle = NO_HANDLE;
  std::uint32_t size = 0;  // as the reads see it: at most 4 GiB
  std::unique_ptr<unsigned char[]> buffer;
  std::uint32_t block = 0;      // number of the 4096-byte block the buffer holds
  std::size_t next_byte = 0;    // next undelivered byte of the buffer
  std::size_t block_bytes = 0;  // how many bytes of the buffer belong to the block
  bool no_block_read = true;
  bool stream = false;                  // a pass-through name: read without a size
  const DeviceEntry* device = nullptr;  // set for a device name
};

// What the open learnt of the file that was read.
struct ExaminedFile {
  FileIdentity identity;
  std::uint64_t full_size = 0;
  bool size_known = false;  // a pass-through name is read without a size
};

struct Run {
  explicit Run(OsServices& services) : os(services) {}

  OsServices& os;
  CommandText COMMAND_TEXT;
  OptionSettings options;
  DataArea area;
  std::unique_ptr<FileEntry> file_entry;
  // The file the header was read from, when it was read from a file.
  std::optional<ExaminedFile> examined;
  // A record reached HEADER.
  bool header_read = false;
};

inline constexpr std::uint8_t STATUS_RUN_ERROR = 32;
inline constexpr std::uint8_t STATUS_INTERRUPTED = 150;

// Closes INFILE if open, gives the interrupt key back and ends the process.
[[noreturn]] void END_RUN(Run& run, std::uint8_t status);

// Writes the run-error message with the three-digit number and ends the run with 32.
[[noreturn]] void RUN_ERROR(Run& run, std::uint8_t error_number);

// Acts on a recorded interrupt request: the run ends with 150.
void interrupt_checkpoint(Run& run);

}  // namespace queltrix
