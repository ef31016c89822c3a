// Console output: one character field as one line on standard output, and
// where a run's lines go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run.h"

namespace queltrix {

// Writes the item at its full width, then CR LF, as two requests; then acts on
// an interrupt request. Returns whether the run goes on.
bool DISPLAY_LINE(Run& run, const char* item, std::size_t length);

// Where a run's lines go. A run on its own has the console: it writes its
// banner, report and run-error message as they come, reads the console
// device from standard input, and gives the interrupt key back at its end. A
// run of a batch has none of it: the batch writes one line for the run and
// then the why and size lines the run handed it.
class RunConsole {
 public:
  // The run's own lines: the banner, the report, the dry run's line. Returns
  // whether the run goes on.
  virtual bool own_line(Run& run, std::string_view line) = 0;
  // A why or size line.
  virtual bool note_line(Run& run, std::string line) = 0;
  virtual void run_error_message(Run& run, std::uint8_t error_number) = 0;
  // Whether standard input is the run's own to read the console device from.
  virtual bool reads_standard_input() const = 0;
  // At the run's end.
  virtual void release(Run& run) = 0;

 protected:
  ~RunConsole() = default;
};

// The console of a run on its own.
RunConsole& own_console();

// A batch member's: its notes held for the batch, nothing else written.
class HeldLines final : public RunConsole {
 public:
  bool own_line(Run& run, std::string_view line) override;
  bool note_line(Run& run, std::string line) override;
  void run_error_message(Run& run, std::uint8_t error_number) override;
  bool reads_standard_input() const override { return false; }
  void release(Run& run) override;

  std::vector<std::string> notes;
};

}  // namespace queltrix
