// The state of one run and its two ways of ending.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/os_services.h"
#include "run/command_line.h"
#include "run/data_area.h"
#include "run/naming.h"

namespace queltrix {

// What the open learnt of the file that was read.
struct ExaminedFile {
  FileIdentity identity;
  std::uint64_t full_size = 0;
  bool size_known = false;  // a pass-through name is read without a size
};

class RunConsole;
RunConsole& own_console();

// A whole name is the host's whole path, of any length: it is held here,
// beside the data area whose fields hold 8.3 names.
struct WholeNames {
  std::string name;      // as handed to the run
  std::string new_name;  // once built
  // The verdict's extension, which may be longer than NEW_EXT holds, and the
  // others its users give the format.
  std::string_view extension;
  std::string_view aliases;
};

// The capture reads a file in blocks of this size; the first block is what the
// extended table's rows may read.
inline constexpr std::size_t FILE_BLOCK_SIZE = 4096;

// What the capture keeps beyond the record, under the extended table only:
// the rest of the file's first block (read anyway to deliver the record), and
// where the first block makes it likely, what one more read shows: a compound
// document's first directory sector, a disc image's first volume descriptor,
// or a ZIP's last block and central directory (a short directory outside that
// block is one read more).
struct BeyondTheRecord {
  bool wanted = false;
  std::vector<char> first_block;  // from the file's first byte: HEADER is its start
  std::uint64_t file_size = 0;    // the file's, where its first block was kept
  std::vector<char> directory_sector;
  std::vector<char> volume_descriptor;
  std::vector<char> last_block;  // the file's last bytes, from last_offset
  std::uint64_t last_offset = 0;
  std::vector<char> central_directory;
};

// A run's state: all of it but the host and the console it works through,
// so that a header captured through another view of the host (a reader of
// the batch's read-ahead) can be handed to the run that goes on with it.
struct RunState {
  // How the run's names are read and made: handed to the run by the
  // program's dispatch, or by the batch or the undo that makes it.
  const Naming* naming = nullptr;
  // The raw text after the program's name, all of it, of which COMMAND_TEXT keeps
  // 127 characters.
  std::string command_line;
  CommandText COMMAND_TEXT;
  OptionSettings options;
  // Under whole names, the arguments after those that hold the settings.
  std::vector<std::string> name_arguments;
  WholeNames whole;
  // Under the extended table or whole names a verdict replaces only an
  // extension it can prove wrong; else the name is left alone.
  bool keeps_right_names = false;
  // The run leaves alone the files the program itself uses: its log, its
  // list. Set for the runs of a batch, and under the extended table or whole
  // names.
  bool spares_files_in_use = false;
  // Why the name was left alone, as the run's line says it.
  std::string left_alone_because;
  DataArea area;
  // The file INFILE has open, which the run's end closes; a device's handle
  // stays open beside it until the process ends.
  Handle open_file = NO_HANDLE;
  Handle device_handle = NO_HANDLE;
  // The file the header was read from, when it was read from a file.
  std::optional<ExaminedFile> examined;
  // A record reached HEADER.
  bool header_read = false;
  BeyondTheRecord beyond;
  // Set once, by END_RUN: the run's exit status. Every step returns at once
  // when it is set.
  std::optional<std::uint8_t> ending;
  std::uint8_t error_number = 0;  // of the run error that ended the run

  bool ended() const { return ending.has_value(); }
};

struct Run : RunState {
  // A run on its own has the console; a run of a batch is handed the batch's.
  explicit Run(OsServices& services, RunConsole& run_console = own_console())
      : os(services), console(run_console) {}

  OsServices& os;
  RunConsole& console;
};

// A run-error number as its message shows it: exactly three digits.
std::array<char, 3> three_digits(std::uint8_t number);

// Exit statuses: the ordinary endings, and the run error and interrupt.
inline constexpr std::uint8_t STATUS_RENAMED = 0;
inline constexpr std::uint8_t STATUS_NO_MATCH = 1;
inline constexpr std::uint8_t STATUS_RENAME_REFUSED = 2;
inline constexpr std::uint8_t STATUS_RUN_ERROR = 32;
inline constexpr std::uint8_t STATUS_INTERRUPTED = 150;
// A batch or an undo whose every name ended without a run error.
inline constexpr std::uint8_t STATUS_BATCH_DONE = 0;

// Closes INFILE if open, releases the run's console (a run on its own gives
// the interrupt key back) and records the run's exit status. The process is ended by the program's
// entry, never here.
void END_RUN(Run& run, std::uint8_t status);

// Writes the run-error message with the three-digit number (where the run
// has the console) and ends the run with 32.
void RUN_ERROR(Run& run, std::uint8_t error_number);

// Acts on a recorded interrupt request: the run ends with 150. Returns whether
// the run goes on.
bool interrupt_checkpoint(Run& run);

}  // namespace queltrix
