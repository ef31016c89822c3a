// The program's dispatch: the banner first, then one run's endings.
#include "sequence/program.h"

#include <gtest/gtest.h>

#include <string>

#include "run/data_area.h"
#include "run/fields.h"
#include "support/fake_os.h"
#include "support/trimmed.h"
#include "support/whole_run.h"

namespace queltrix {
namespace {

using testing::BANNER_LINE;
using testing::Call;
using testing::FakeOs;
using testing::trimmed;

// With no file named, the run still goes through its whole frame: the interrupt handler is
// installed first, then put back just before the process ends. Nothing is opened.
TEST(Program, EmptyCommandLineGivesBannerThenError004) {
  FakeOs os;
  queltrix::Run run(os);
  EXPECT_EQ(testing::run_to_end(run), STATUS_RUN_ERROR);
  EXPECT_EQ(os.stdout_bytes, BANNER_LINE + "\r\nRun time error number: 004");
  EXPECT_EQ(os.count(Call::open_file), 0u);
  EXPECT_EQ(os.requests.front().call, Call::install_interrupt);
  ASSERT_EQ(os.requests.back().call, Call::end_process);
  // The double keeps the exit status in the size of the end_process request, so it must agree with
  // what run_to_end returned.
  EXPECT_EQ(os.requests.back().size, STATUS_RUN_ERROR);
  EXPECT_EQ(os.requests.rbegin()[1].call, Call::restore_interrupt);
}

TEST(Program, InterruptDuringTheBannerEndsTheRunBeforeTheFileName) {
  FakeOs os;
  os.command = " FOO.BAR";
  // The same content is renamed in EndingsAndTheirStatuses, so here only the interrupt can keep
  // FOO.BAR in place.
  os.files["FOO.BAR"] = "GIF89a" + std::string(80, 'x');
  os.on_request = [](FakeOs& self, const testing::Request& request) {
    if (request.call == Call::write_stdout && self.count(Call::write_stdout) == 1) {
      self.interrupt_pending = true;
    }
  };
  queltrix::Run run(os);
  EXPECT_EQ(testing::run_to_end(run), STATUS_INTERRUPTED);
  EXPECT_EQ(os.stdout_bytes, BANNER_LINE);
  // A blank field shows that the run stopped before the name on the command line was moved into
  // the data area.
  EXPECT_EQ(trimmed(as_text(run.area.FILE_NAME)), "");
  EXPECT_EQ(os.count(Call::open_file), 0u);
  EXPECT_TRUE(os.files.contains("FOO.BAR"));
}

TEST(Program, EndingsAndTheirStatuses) {
  struct Case {
    std::string content;
    bool target_exists;
    std::uint8_t status;
    std::size_t output_bytes;
  };
  // The banner takes 53 bytes. A rename adds a report line of 79 characters with CR LF, then a
  // space with CR LF: 53 + 81 + 3 = 137. The other endings add nothing to standard output.
  for (const Case& c : {Case{"GIF89a" + std::string(80, 'x'), false, STATUS_RENAMED, 137},
                        Case{"GIF89a" + std::string(80, 'x'), true, STATUS_RENAME_REFUSED, 53},
                        Case{std::string(80, 'x'), false, STATUS_NO_MATCH, 53},
                        Case{"", false, STATUS_NO_MATCH, 53}}) {
    FakeOs os;
    os.command = " FOO.BAR";
    os.files["FOO.BAR"] = c.content;
    if (c.target_exists) {
      os.files["FOO.GIF"] = "kept";
    }
    queltrix::Run run(os);
    EXPECT_EQ(testing::run_to_end(run), c.status);
    EXPECT_EQ(os.stdout_bytes.size(), c.output_bytes);
    EXPECT_LE(os.count(Call::rename), 1u);
    EXPECT_TRUE(os.open_handles.empty());
  }
}

// A person who asks for usage at a terminal gets it on standard error; what
// goes to standard output and the status stay the run's own.
TEST(Program, UsageWhereAPersonAsksForIt) {
  struct Case {
    std::string command;
    bool file_of_that_name;
    bool terminal;
    bool usage;
  };
  // Usage needs both a terminal and a command that is empty or asks for help. A file really called
  // --help wins over the request, and a missing FOO.BAR is a plain run error.
  for (const Case& c : {Case{"", false, true, true}, Case{" --help", false, true, true},
                        Case{" -h", false, true, true}, Case{" -?", false, true, true},
                        Case{" /?", false, true, true}, Case{" --help", true, true, false},
                        Case{" FOO.BAR", false, true, false}, Case{"", false, false, false}}) {
    FakeOs os;
    os.command = c.command;
    os.stderr_terminal = c.terminal;
    if (c.file_of_that_name) {
      os.files["--help"] =
          "plain text of eighty bytes or more........................................";
    }
    queltrix::Run run(os);
    const std::uint8_t status = testing::run_to_end(run);
    // Searching backwards from position 0 can match only at the start, so this asks whether
    // standard error begins with the usage text.
    EXPECT_EQ(os.stderr_bytes.rfind("Usage: queltrix", 0) == 0, c.usage) << c.command;
    if (!c.file_of_that_name) {
      EXPECT_EQ(status, STATUS_RUN_ERROR) << c.command;
      EXPECT_EQ(os.stdout_bytes.substr(0, BANNER_LINE.size()), BANNER_LINE);
    }
  }
}

}  // namespace
}  // namespace queltrix
