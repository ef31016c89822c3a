/*
 * Opens, fills and closes the log of a batch or an undo on standard output. start_the_log comes
 * first, then open_the_list; each returns a status when the work must end there and nothing when
 * it may go on. The lines and the summary then pass through one buffer, and a failed write stops
 * all later ones. finish_the_log turns that failure, the Tally and an interrupt into the exit
 * status.
 */
#include "sequence/batch_log.h"

#include <algorithm>

#include "run/errors.h"
#include "run/report_words.h"
#include "run/run.h"
#include "shared/control_characters.h"
#include "shared/utf8.h"

namespace queltrix {
namespace {

std::string count_of(std::string_view what, std::uint64_t count) {
  return std::string(what) + ": " + std::to_string(count);
}

}  // namespace

std::string shown_name(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (is_c1_control_at(name, at)) {
      shown += '?';
      // Steps over the second byte of the control, so the pair gives a single "?".
      ++at;
    } else {
      shown += is_control_character(name[at]) ? '?' : name[at];
    }
  }
  return shown;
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

// Once a write has failed, later calls return false without trying, so no line follows a gap in
// the log.
bool BatchLog::line(std::string_view text) {
  if (failed_) {
    return false;
  }
  buffer_.assign(text);
  // Counting bytes would pad too little: an "é" in UTF-8 is two bytes but one column, so a name
  // with one needs a blank more than its byte count suggests.
  if (const std::size_t characters = character_count(text); pads_ && characters < LINE_WIDTH) {
    buffer_.append(LINE_WIDTH - characters, ' ');
  }
  buffer_.append("\r\n");
  return write_buffer();
}

bool BatchLog::write_buffer() {
  // One request for all of the line; what a request leaves over goes again.
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const std::size_t written = os_.write_stdout(buffer_.data() + done, buffer_.size() - done);
    // A request that takes nothing ends the loop, which could otherwise spin forever.
    if (written == 0) {
      failed_ = true;
      return false;
    }
    done += written;
  }
  return true;
}

std::optional<std::uint8_t> start_the_log(Run& run, BatchLog& log) {
  if (!log.banner(as_text(run.area.BANNER))) {
    return STATUS_RUN_ERROR;
  }
  if (run.os.take_interrupt_request()) {
    return STATUS_INTERRUPTED;
  }
  return std::nullopt;
}

// The naming supplies the path and its form; an empty path means standard input, and only then can
// the prompt appear. RUN_ERROR must have set run.ending before it is read here.
std::optional<std::uint8_t> open_the_list(Run& run, BatchLog& log, std::string_view what) {
  const std::string path = run.naming->list_path(run);
  if (path.empty()) {
    if (run.os.list_is_terminal()) {
      const std::string prompt = "Reading the list from the terminal, one name a line; " +
                                 std::string(run.os.end_of_input_keys()) + " ends it\r\n";
      run.os.write_stderr(prompt.data(), prompt.size());
    }
  } else if (const std::uint16_t error = run.os.open_list(path, run.naming->form); error != OS_OK) {
    RUN_ERROR(run, open_error_number(error));
    return *run.ending;
  }
  // Tested after the open, as the question is about the list now in hand, and for standard input
  // as well as a named file. Going on would let the log's own lines be read as names.
  if (run.os.list_is_standard_output()) {
    log.line("The " + std::string(what) + " is the file this run writes to: nothing was changed");
    return STATUS_RUN_ERROR;
  }
  return std::nullopt;
}

std::vector<std::string> summary_lines(const Tally& tally, bool dry_run, bool interrupted) {
  std::vector<std::string> counts = {
      count_of("Names", tally.names),
      count_of(dry_run ? "would be renamed" : "renamed", tally.renamed),
      count_of(words::NOT_RECOGNISED.substr(1), tally.not_recognised),  // without its blank
      count_of("not changed", tally.not_changed),
      count_of("run errors", tally.run_errors),
  };
  if (interrupted) {
    counts.push_back(count_of("left untouched", tally.untouched));
  }
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const std::string piece = counts[i] + (i + 1 < counts.size() ? "," : "");
    std::string& line = lines.back();
    // Both the joining blank and the piece's comma count: a line of 60 takes a piece of 18 (60 + 1
    // + 18 = 79), but one of 19 starts a new line.
    if (!line.empty() && line.size() + 1 + piece.size() > LINE_WIDTH) {
      lines.push_back(piece);
    } else {
      line += (line.empty() ? "" : " ") + piece;
    }
  }
  return lines;
}

// The status is worked out after the summary, because writing those lines can itself fail the log.
// An interrupt outranks run errors and a failed log.
std::uint8_t finish_the_log(DirectoryInHand& directory, BatchLog& log, const Tally& tally,
                            bool dry_run, bool interrupted) {
  directory.leave();
  for (const std::string& line : summary_lines(tally, dry_run, interrupted)) {
    log.line(line);
  }
  if (interrupted) {
    return STATUS_INTERRUPTED;
  }
  return log.failed() || tally.run_errors > 0 ? STATUS_RUN_ERROR : STATUS_BATCH_DONE;
}

}  // namespace queltrix
