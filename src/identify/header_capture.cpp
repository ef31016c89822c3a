#include "identify/header_capture.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "identify/compound_document.h"
#include "identify/name_rules.h"
#include "run/console.h"

namespace queltrix {
namespace {

constexpr unsigned RAISED_HANDLE_LIMIT = 256;

// INFILE while it is open: only the capture reads through it.
struct FileEntry {
  Handle handle = NO_HANDLE;
  std::uint32_t size = 0;  // as the reads see it: at most 4 GiB
  std::unique_ptr<unsigned char[]> buffer;
  std::uint32_t block = 0;      // number of the block the buffer holds
  std::size_t next_byte = 0;    // next undelivered byte of the buffer
  std::size_t block_bytes = 0;  // how many bytes of the buffer belong to the block
  bool no_block_read = true;
  bool at_start = false;                // the position is at the file's start: no seek is needed
  bool stream = false;                  // a pass-through name: read without a size
  const DeviceEntry* device = nullptr;  // set for a device name
};

void set_status(InfileControl& infile, char first, char second) {
  infile.FILE_STATUS = {first, second};
}

void fail(Run& run, std::uint8_t error_number) {
  InfileControl& infile = run.area.INFILE;
  infile.ERROR_NUMBER = error_number;
  if (error_number == ERROR_FILE_NOT_FOUND) {
    set_status(infile, '3', '5');
  } else if (error_number == ERROR_OUTPUT_ONLY_DEVICE) {
    set_status(infile, '3', '7');
  } else {
    set_status(infile, '9', static_cast<char>(error_number));
  }
}

bool failed(const InfileControl& infile) {
  return static_cast<unsigned char>(infile.FILE_STATUS[0]) >= '3';
}

// Every file operation: status "00", the operation, then a failure ends the
// run and an interrupt request is acted on. Returns whether the run goes on.
template <typename Operation>
bool file_operation(Run& run, Operation operation) {
  set_status(run.area.INFILE, '0', '0');
  operation();
  if (failed(run.area.INFILE)) {
    RUN_ERROR(run, run.area.INFILE.ERROR_NUMBER);
    return false;
  }
  return interrupt_checkpoint(run);
}

void open_device(Run& run, FileEntry& entry, const DeviceEntry& device) {
  if (device.directions == Directions::out_only) {
    fail(run, ERROR_OUTPUT_ONLY_DEVICE);
    return;
  }
  // In a batch standard input may be the list itself: the console is a device
  // that cannot be read there.
  if (device.read_kind == ReadKind::console_line && !run.console.reads_standard_input()) {
    fail(run, ERROR_DEVICE_REFUSED);
    return;
  }
  if (!device.opened_as.empty()) {
    const OpenAnswer answer = run.os.open_device(device.opened_as);
    if (answer.error != OS_OK) {
      fail(run, ERROR_DEVICE_REFUSED);
      return;
    }
    entry.handle = answer.handle;
    run.device_handle = answer.handle;
  }
  entry.device = &device;
  run.area.INFILE.OPEN_STATE = OpenState::open_for_input;
}

void open_file(Run& run, FileEntry& entry, const OpenName& name) {
  OpenAnswer answer = run.os.open_file(name);
  if (answer.error == OS_TOO_MANY_OPEN_FILES) {
    run.os.raise_handle_limit(RAISED_HANDLE_LIMIT);
    answer = run.os.open_file(name);
  }
  if (answer.error != OS_OK) {
    fail(run, open_error_number(answer.error));
    return;
  }
  entry.handle = answer.handle;
  entry.stream = name.as_it_stands;
  std::uint64_t full_size = 0;  // kept for the size verdict, beside the 32-bit one
  if (!entry.stream) {
    // The size the open learnt is used as it is; only without it is the file
    // sought to its end, and then back to its start before the first read.
    entry.at_start = answer.size.has_value();
    if (answer.size) {
      full_size = *answer.size;
    } else {
      const SeekAnswer end = run.os.seek_to_end(entry.handle);
      if (!end.ok) {
        run.os.close(entry.handle);
        fail(run, ERROR_OTHER);
        return;
      }
      full_size = end.position;
    }
    // Only the first record is ever read: a size past 4 GiB only has to lie
    // beyond it.
    entry.size = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(full_size, std::numeric_limits<std::uint32_t>::max()));
  }
  entry.buffer.reset(new (std::nothrow) unsigned char[FILE_BLOCK_SIZE]);
  if (!entry.buffer) {
    run.os.close(entry.handle);
    fail(run, ERROR_NO_MEMORY);
    return;
  }
  entry.no_block_read = true;
  run.examined = ExaminedFile{answer.identity, full_size, !entry.stream};
  run.open_file = entry.handle;
  run.area.INFILE.OPEN_STATE = OpenState::open_for_input;
}

void open_input(Run& run, FileEntry& entry) {
  const Resolution resolved = run.whole.on ? resolve_whole_name(run.whole.name, run.os)
                                           : RESOLVE_NAME(open_name_text(run.area), run.os);
  switch (resolved.kind) {
    case Resolution::Kind::refused:
      fail(run, ERROR_BAD_NAME);
      break;
    case Resolution::Kind::device:
      open_device(run, entry, *resolved.device);
      break;
    case Resolution::Kind::open_name:
      open_file(run, entry, resolved.open_name);
      break;
  }
}

std::size_t block_length(const FileEntry& entry, std::uint32_t block) {
  const std::uint32_t last = entry.size / FILE_BLOCK_SIZE;
  return block < last ? FILE_BLOCK_SIZE : entry.size - last * FILE_BLOCK_SIZE;
}

// Reads the given block into the buffer. A block that comes back shorter than
// the size taken at open promises (the file shrank meanwhile) is a failed read:
// the buffer would otherwise deliver bytes the file does not hold.
bool read_block(Run& run, FileEntry& entry, std::uint32_t block) {
  const ReadAnswer answer = run.os.read(entry.handle, entry.buffer.get(), FILE_BLOCK_SIZE);
  entry.block = block;
  entry.next_byte = 0;
  entry.block_bytes = block_length(entry, block);
  return answer.ok && answer.count >= entry.block_bytes;
}

// Delivers up to one record from the buffered blocks; returns how many bytes
// were copied, or nothing when a request failed.
std::optional<std::size_t> fill_record_from_file(Run& run, FileEntry& entry, char* record) {
  if (entry.no_block_read) {
    entry.no_block_read = false;
    if ((!entry.at_start && !run.os.seek_to_start(entry.handle).ok) || !read_block(run, entry, 0)) {
      return std::nullopt;
    }
  }
  std::size_t copied = 0;
  while (copied < RECORD_SIZE) {
    if (entry.next_byte == entry.block_bytes) {
      if (entry.block == entry.size / FILE_BLOCK_SIZE) {
        break;
      }
      if (!read_block(run, entry, entry.block + 1)) {
        return std::nullopt;
      }
      continue;
    }
    const std::size_t take = std::min(RECORD_SIZE - copied, entry.block_bytes - entry.next_byte);
    std::copy_n(entry.buffer.get() + entry.next_byte, take, record + copied);
    entry.next_byte += take;
    copied += take;
  }
  return copied;
}

// A pass-through name has no size: read a record's length at a time until the
// record is full or the stream ends.
std::optional<std::size_t> fill_record_from_stream(Run& run, FileEntry& entry, char* record) {
  std::size_t copied = 0;
  while (copied < RECORD_SIZE) {
    const ReadAnswer answer = run.os.read(entry.handle, entry.buffer.get(), RECORD_SIZE - copied);
    if (!answer.ok) {
      return std::nullopt;
    }
    if (answer.count == 0) {
      break;
    }
    const std::size_t got = std::min(answer.count, RECORD_SIZE - copied);
    std::copy_n(entry.buffer.get(), got, record + copied);
    copied += got;
  }
  return copied;
}

void read_file_record(Run& run, FileEntry& entry) {
  InfileControl& infile = run.area.INFILE;
  set_status(infile, '1', '0');
  const auto copied = entry.stream ? fill_record_from_stream(run, entry, run.area.IN_RECORD.data())
                                   : fill_record_from_file(run, entry, run.area.IN_RECORD.data());
  if (!copied) {
    fail(run, ERROR_OTHER);
  } else if (*copied == RECORD_SIZE) {
    set_status(infile, '0', '0');
  } else if (*copied > 0) {
    fail(run, ERROR_SHORT_RECORD);
  }
}

// One line of standard input: CR skipped, LF, 0x1A or the end close it, bytes
// past the record's room are dropped. The line ends are echoed afterwards.
void read_console_line(Run& run) {
  std::size_t position = 0;
  for (;;) {
    const int byte = run.os.read_stdin_byte();
    if (byte < 0 || byte == 0x0A || byte == 0x1A) {
      break;
    }
    if (byte == 0x0D) {
      continue;
    }
    if (position < RECORD_SIZE) {
      run.area.IN_RECORD[position++] = static_cast<char>(byte);
    }
  }
  run.os.write_stdout("\r\n", 2);
  run.os.write_stdout("\n", 1);
}

void read_device_record(Run& run, FileEntry& entry) {
  InfileControl& infile = run.area.INFILE;
  set_status(infile, '1', '0');
  run.area.IN_RECORD.fill(SPACE);
  switch (entry.device->read_kind) {
    case ReadKind::console_line:
      if (run.COMMAND_TEXT.remaining > 0) {
        TAKE_ARGUMENT(run.COMMAND_TEXT, run.area.IN_RECORD);
      } else {
        read_console_line(run);
      }
      set_status(infile, '0', '0');
      break;
    case ReadKind::device_read: {
      unsigned char bytes[RECORD_SIZE];
      const ReadAnswer answer = run.os.read(entry.handle, bytes, RECORD_SIZE);
      if (answer.ok) {
        std::copy_n(bytes, std::min(answer.count, RECORD_SIZE), run.area.IN_RECORD.begin());
        set_status(infile, '0', '0');
      }
      break;
    }
    case ReadKind::always_end_of_file:
    case ReadKind::none:
      break;
  }
}

void read_next(Run& run, FileEntry& entry) {
  if (entry.device != nullptr) {
    read_device_record(run, entry);
  } else {
    read_file_record(run, entry);
  }
}

void close_file(Run& run, FileEntry& entry) {
  const bool is_file = entry.device == nullptr;
  // A device's handle stays open until the process ends.
  const bool closed = !is_file || run.os.close(entry.handle);
  if (is_file) {
    run.open_file = NO_HANDLE;
  }
  entry = FileEntry{};
  run.area.INFILE.OPEN_STATE = OpenState::closed;
  if (!closed) {
    fail(run, ERROR_CLOSE_FAILED);
  }
}

// Under the extended table: the first block the record came from, and for a
// compound document its first directory sector. A sector that cannot be read
// whole is left out: the directory then decides nothing.
void keep_beyond_the_record(Run& run, const FileEntry& entry) {
  BeyondTheRecord& beyond = run.beyond;
  if (!beyond.wanted || entry.device != nullptr || entry.stream || entry.block != 0) {
    return;
  }
  const char* block = reinterpret_cast<const char*>(entry.buffer.get());
  beyond.first_block.assign(block, block + entry.block_bytes);
  beyond.file_size = run.examined->full_size;
  const auto place = first_directory_sector(beyond.first_block, run.examined->full_size);
  if (!place) {
    return;
  }
  std::vector<char> sector(place->length);
  const ReadAnswer answer = run.os.read_at(
      entry.handle, place->offset, reinterpret_cast<unsigned char*>(sector.data()), sector.size());
  if (answer.ok && answer.count == sector.size()) {
    beyond.directory_sector = std::move(sector);
  }
}

bool OPEN_INPUT(Run& run, FileEntry& entry) {
  return file_operation(run, [&] { open_input(run, entry); });
}

bool READ_NEXT(Run& run, FileEntry& entry) {
  return file_operation(run, [&] { read_next(run, entry); });
}

bool CLOSE_FILE(Run& run, FileEntry& entry) {
  return file_operation(run, [&] { close_file(run, entry); });
}

}  // namespace

std::string_view open_name_text(const DataArea& area) {
  const std::string_view field = as_text(area.FILE_NAME);
  const std::size_t end = std::min<std::size_t>(field.find_first_of(std::string_view(" \0", 2)),
                                                area.INFILE.NAME_LIMIT);
  return field.substr(0, end);
}

bool CAPTURE_HEADER(Run& run) {
  run.area.INFILE.LOCK_MODE = 0;
  FileEntry entry;
  if (!OPEN_INPUT(run, entry) || !READ_NEXT(run, entry)) {
    return false;
  }
  if (run.area.INFILE.FILE_STATUS[0] == '0') {
    run.area.HEADER = run.area.IN_RECORD;
    run.header_read = true;
    keep_beyond_the_record(run, entry);
  }
  return CLOSE_FILE(run, entry);
}

}  // namespace queltrix
