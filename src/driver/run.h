// The state of one run and its two ways of ending.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/data_area.h"
#include "host/os_services.h"

namespace queltrix {

// What the open learnt of the file that was read.
struct ExaminedFile {
  FileIdentity identity;
  std::uint64_t full_size = 0;
  bool size_known = false;  // a pass-through name is read without a size
};

// A run on its own writes its banner, report and run-error message; a run of
// a batch writes nothing itself: the batch writes one line for it.
enum class RunRole : std::uint8_t { alone, batch_member };

struct Run {
  explicit Run(OsServices& services, RunRole run_role = RunRole::alone)
      : os(services), role(run_role) {}

  OsServices& os;
  RunRole role;
  CommandText COMMAND_TEXT;
  OptionSettings options;
  DataArea area;
  // The file INFILE has open, which the run's end closes; a device's handle
  // stays open beside it until the process ends.
  Handle open_file = NO_HANDLE;
  Handle device_handle = NO_HANDLE;
  // The file the header was read from, when it was read from a file.
  std::optional<ExaminedFile> examined;
  // A record reached HEADER.
  bool header_read = false;
  // Set once, by END_RUN: the run's exit status. Every step returns at once
  // when it is set.
  std::optional<std::uint8_t> ending;
  std::uint8_t error_number = 0;  // of the run error that ended the run
  // The why and size lines of a batch member, written after its own line.
  std::vector<std::string> held_lines;

  bool ended() const { return ending.has_value(); }
};

// A run-error number as its message shows it: exactly three digits.
std::array<char, 3> three_digits(std::uint8_t number);

inline constexpr std::uint8_t STATUS_RUN_ERROR = 32;
inline constexpr std::uint8_t STATUS_INTERRUPTED = 150;

// Closes INFILE if open and records the run's exit status; a run on its own
// also gives the interrupt key back. The process is ended by the program's
// entry, never here.
void END_RUN(Run& run, std::uint8_t status);

// Writes the run-error message with the three-digit number (a run on its own)
// and ends the run with 32.
void RUN_ERROR(Run& run, std::uint8_t error_number);

// Acts on a recorded interrupt request: the run ends with 150. Returns whether
// the run goes on.
bool interrupt_checkpoint(Run& run);

}  // namespace queltrix
