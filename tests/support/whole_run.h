// A whole run of the program over the host double, and the banner line every
// run writes first.
#pragma once

#include <cstdint>
#include <string>

#include "run/data_area.h"
#include "run/run.h"
#include "support/fake_os.h"

namespace queltrix::testing {

inline const std::string BANNER_LINE = std::string(BANNER_TEXT) + "\r\n";

struct WholeRun {
  FakeOs os;
  std::uint8_t status = 255;
  // Runs the program with this command text, as it follows the program's name.
  void run(const std::string& command) {
    os.command = command;
    Run program(os);
    status = run_to_end(program);
  }
  // What the run wrote after its banner line.
  std::string after_banner() const { return os.stdout_bytes.substr(BANNER_LINE.size()); }
};

}  // namespace queltrix::testing
