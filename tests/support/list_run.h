// Runs of the program over the host double with a list on standard input,
// and the lines they wrote: the fixture of the batch's and the lists' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/run.h"
#include "support/fake_os.h"
#include "support/lines.h"

namespace queltrix::testing {

struct ListRunOverTheDouble : ::testing::Test {
  FakeOs os;
  std::uint8_t run(const std::string& command, const std::string& list) {
    os.command = command;
    os.stdin_bytes = list;
    os.restart();
    queltrix::Run program(os);  // not ::testing::Test::Run
    return run_to_end(program);
  }
  std::vector<std::string> lines() const { return lines_of(os.stdout_bytes); }
};

}  // namespace queltrix::testing
