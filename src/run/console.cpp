/*
 * Sends a run's lines straight to standard output or, for a batch member, holds its notes in a
 * list. Callers use RunConsole either way and stop when a line call returns false; only the direct
 * console can do so, since its lines end in the interrupt checkpoint.
 */
#include "run/console.h"

#include <array>

#include "run/report_words.h"

namespace queltrix {
namespace {

class OwnConsole final : public RunConsole {
 public:
  bool own_line(Run& run, std::string_view line) override {
    return DISPLAY_LINE(run, line.data(), line.size());
  }
  bool note_line(Run& run, std::string line) override {
    return DISPLAY_LINE(run, line.data(), line.size());
  }
  void run_error_message(Run& run, std::uint8_t error_number) override {
    // CR LF and the words in one request, the digits in a second.
    std::array<char, 2 + words::RUN_TIME_ERROR_NUMBER.size()> prefix{'\r', '\n'};
    static_assert(prefix.size() == 25);
    words::RUN_TIME_ERROR_NUMBER.copy(prefix.data() + 2, words::RUN_TIME_ERROR_NUMBER.size());
    const std::array<char, 3> digits = three_digits(error_number);
    run.os.write_stdout(prefix.data(), prefix.size());
    run.os.write_stdout(digits.data(), digits.size());
  }
  bool reads_standard_input() const override { return true; }
  void release(Run& run) override { run.os.restore_interrupt_key(); }
};

}  // namespace

// The length alone bounds the item, which needs no terminator; its trailing spaces are written
// too.
bool DISPLAY_LINE(Run& run, const char* item, std::size_t length) {
  static constexpr char LINE_END[] = {'\r', '\n'};
  run.os.write_stdout(item, length);
  run.os.write_stdout(LINE_END, sizeof LINE_END);
  return interrupt_checkpoint(run);
}

// One object can serve every run because it has no fields of its own.
RunConsole& own_console() {
  static OwnConsole console;
  return console;
}

// The line is dropped, and true lets the run go on as if it had been written.
bool HeldLines::own_line(Run&, std::string_view) {
  return true;
}

bool HeldLines::note_line(Run&, std::string line) {
  notes.push_back(std::move(line));
  return true;
}

void HeldLines::run_error_message(Run&, std::uint8_t) {}

void HeldLines::release(Run&) {}

}  // namespace queltrix
