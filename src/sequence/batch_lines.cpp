/*
 * Splits listed names, opens the list, and forms the log, the summary and the progress line. Log
 * text goes through one buffer to standard output, and a failed write stops the log for good,
 * which finish_the_log turns into the exit status. The progress line goes to standard error and
 * needs start before it shows anything. The summary and the progress line both read the counts of
 * a Tally.
 */
#include "sequence/batch_lines.h"

#include <algorithm>

#include "run/errors.h"
#include "run/report_words.h"
#include "run/run.h"

namespace queltrix {
namespace {

constexpr std::uint64_t PROGRESS_INTERVAL_MS = 100;

std::string count_of(std::string_view what, std::uint64_t count) {
  return std::string(what) + ": " + std::to_string(count);
}

}  // namespace

// A failure is remembered too: the same directory again returns the stored error without another
// request to the host. Names without a directory at the start need no request, as the empty
// directory is the one already in hand.
std::uint16_t DirectoryInHand::enter(std::string_view directory) {
  if (directory != directory_) {
    directory_.assign(directory);
    error_ = os_.enter_directory(directory);
    identity_.reset();
  }
  return error_;
}

// The outer optional tells whether the host was asked, the inner one what it answered, so an
// answer of "none" is kept as well.
std::optional<FileIdentity> DirectoryInHand::identity() {
  if (!identity_) {
    identity_ = os_.directory_identity();
  }
  return *identity_;
}

// "a\b/c.txt" gives "a\b/" and "c.txt"; a name ending in a separator gives an empty own name. Both
// parts are views into the name, which must outlive them.
ListedName split_listed_name(std::string_view name, std::string_view separators) {
  const auto separator = name.find_last_of(separators);
  if (separator == std::string_view::npos) {
    return {{}, name};
  }
  return {name.substr(0, separator + 1), name.substr(separator + 1)};
}

bool open_the_list(Run& program) {
  // The path is what follows the option groups, whole: cut to the command
  // text's 127 characters it could name another file.
  const std::string_view path = whole_argument(program.command_line);
  if (path.empty()) {
    if (program.os.list_is_terminal()) {
      const std::string prompt = "Reading the list from the terminal, one name a line; " +
                                 std::string(program.os.end_of_input_keys()) + " ends it\r\n";
      program.os.write_stderr(prompt.data(), prompt.size());
    }
    return true;
  }
  const std::uint16_t error = program.os.open_list(path);
  if (error != OS_OK) {
    RUN_ERROR(program, open_error_number(error));
    return false;
  }
  return true;
}

std::string shown_name(std::string_view name, bool whole) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (whole && is_c1_control_at(name, at)) {
      shown += '?';
      // The control takes two bytes; the second must not be looked at again.
      ++at;
    } else {
      shown += is_control_character(name[at]) ? '?' : name[at];
    }
  }
  return shown;
}

// A name of exactly INFILE_NAME_LIMIT bytes still passes.
bool reaches_the_run_whole(std::string_view own_name) {
  return own_name.find(' ') == std::string_view::npos && own_name.size() <= INFILE_NAME_LIMIT;
}

std::string run_error_line(std::string_view shown, std::uint8_t number) {
  const std::array<char, 3> digits = three_digits(number);
  return std::string(shown) + ": " + std::string(words::RUN_TIME_ERROR_NUMBER) +
         std::string(digits.data(), digits.size());
}

bool BatchLog::banner(std::string_view text) {
  if (failed_) {
    return false;
  }
  buffer_.assign(text);
  buffer_.append("\r\n");
  return write_buffer();
}

bool BatchLog::line(std::string_view text) {
  if (failed_) {
    return false;
  }
  buffer_.assign(text);
  // Width is counted in bytes here, and a longer text goes out uncut.
  if (buffer_.size() < LINE_WIDTH) {
    buffer_.append(LINE_WIDTH - buffer_.size(), ' ');
  }
  buffer_.append("\r\n");
  return write_buffer();
}

bool BatchLog::write_buffer() {
  // One request for the whole line; what a request leaves over goes again.
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const std::size_t written = os_.write_stdout(buffer_.data() + done, buffer_.size() - done);
    // Nothing written counts as failure, since trying again could loop without end.
    if (written == 0) {
      failed_ = true;
      return false;
    }
    done += written;
  }
  return true;
}

std::vector<std::string> summary_lines(const Tally& tally, bool dry_run, bool interrupted) {
  std::vector<std::string> counts = {
      count_of("Names", tally.names),
      count_of(dry_run ? "would be renamed" : "renamed", tally.renamed),
      count_of("not recognised", tally.not_recognised),
      count_of("not changed", tally.not_changed),
      count_of("run errors", tally.run_errors),
  };
  if (interrupted) {
    counts.push_back(count_of("left untouched", tally.untouched));
  }
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    // The comma belongs to the piece, so it counts towards the width and stays at the end of a
    // broken line.
    const std::string piece = counts[i] + (i + 1 < counts.size() ? "," : "");
    std::string& line = lines.back();
    // The 1 is the blank between pieces: "Names: 12," and "renamed: 7," need 10 + 1 + 11 = 22. An
    // empty line takes its piece whatever the length.
    if (!line.empty() && line.size() + 1 + piece.size() > LINE_WIDTH) {
      lines.push_back(piece);
    } else {
      line += (line.empty() ? "" : " ") + piece;
    }
  }
  return lines;
}

std::uint8_t finish_the_log(OsServices& os, BatchLog& log, const Tally& tally, bool dry_run,
                            bool interrupted) {
  os.enter_directory({});
  for (const std::string& line : summary_lines(tally, dry_run, interrupted)) {
    log.line(line);
  }
  // Checked after the summary is written, and ahead of run errors, so an interrupt decides the
  // status even when names failed.
  if (interrupted) {
    return STATUS_INTERRUPTED;
  }
  return log.failed() || tally.run_errors > 0 ? STATUS_RUN_ERROR : STATUS_RENAMED;
}

Progress::Progress(OsServices& os, bool dry_run) : os_(os), on_(false), dry_run_(dry_run) {}

void Progress::start() {
  on_ = os_.stderr_is_terminal() && !os_.stdout_on_stderr_terminal();
  if (on_) {
    list_size_ = os_.list_size();
    last_ms_ = os_.clock_ms();
    width_ = os_.stderr_width();
  }
}

void Progress::update(const Tally& tally, std::uint64_t list_bytes_read) {
  if (!on_) {
    return;
  }
  const std::uint64_t now = os_.clock_ms();
  // An update that comes too early is dropped, not postponed; the next one carries the newer
  // counts.
  if (now - last_ms_ < PROGRESS_INTERVAL_MS) {
    return;
  }
  last_ms_ = now;
  std::string text =
      std::to_string(tally.names) + " done, " + std::to_string(tally.renamed) +
      (dry_run_ ? " would be renamed, " : " renamed, ") + std::to_string(tally.not_recognised) +
      " not recognised, " + std::to_string(tally.not_changed) + " not changed, " +
      std::to_string(tally.run_errors) + (tally.run_errors == 1 ? " error" : " errors");
  // An unknown or zero size leaves the percentage out, which also avoids dividing by zero. With 50
  // of 200 bytes read it shows 50 * 100 / 200 = 25%.
  if (list_size_ && *list_size_ > 0) {
    text += ", " + std::to_string(list_bytes_read * 100 / *list_size_) + "% of the list read";
  }
  if (width_ > 1 && text.size() > width_ - 1) {
    text.resize(width_ - 1);
  }
  const std::size_t length = text.size();
  // Blanks cover what a longer line left behind: 55 characters after 60 get 5 blanks. The length
  // kept in shown_ leaves out these blanks and the carriage return.
  if (length < shown_) {
    text.append(shown_ - length, ' ');
  }
  shown_ = length;
  text.insert(text.begin(), '\r');
  os_.write_stderr(text.data(), text.size());
}

// Zeroing shown_ makes a second call do nothing; a later update can draw the line again.
void Progress::clear() {
  if (!on_ || shown_ == 0) {
    return;
  }
  std::string blank = "\r" + std::string(shown_, ' ') + "\r";
  os_.write_stderr(blank.data(), blank.size());
  shown_ = 0;
}

}  // namespace queltrix
