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

TEST(Program, EmptyCommandLineGivesBannerThenError004) {
  FakeOs os;
  queltrix::Run run(os);
  EXPECT_EQ(testing::run_to_end(run), STATUS_RUN_ERROR);
  EXPECT_EQ(os.stdout_bytes, BANNER_LINE + "\r\nRun time error number: 004");
  EXPECT_EQ(os.count(Call::open_file), 0u);
  EXPECT_EQ(os.requests.front().call, Call::install_interrupt);
  ASSERT_EQ(os.requests.back().call, Call::end_process);
  EXPECT_EQ(os.requests.back().size, STATUS_RUN_ERROR);
  EXPECT_EQ(os.requests.rbegin()[1].call, Call::restore_interrupt);
}

TEST(Program, InterruptDuringTheBannerEndsTheRunBeforeTheFileName) {
  FakeOs os;
  os.command = " FOO.BAR";
  os.files["FOO.BAR"] = "GIF89a" + std::string(80, 'x');
  os.on_request = [](FakeOs& self, const testing::Request& request) {
    if (request.call == Call::write_stdout && self.count(Call::write_stdout) == 1) {
      self.interrupt_pending = true;
    }
  };
  queltrix::Run run(os);
  EXPECT_EQ(testing::run_to_end(run), STATUS_INTERRUPTED);
  EXPECT_EQ(os.stdout_bytes, BANNER_LINE);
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
  const std::string TEXT = "plain text of eighty bytes or more" + std::string(60, '.');
  struct Case {
    std::string command;
    std::string file;          // a file of the name, with this content; empty: none
    std::uint16_t open_error;  // the open's answer, when not OS_OK
    bool terminal;
    bool usage;
  };
  for (const Case& c : {
           Case{"", "", OS_OK, true, true},
           Case{" --help", "", OS_OK, true, true},
           Case{" -h", "", OS_OK, true, true},
           Case{" -?", "", OS_OK, true, true},
           Case{" /?", "", OS_OK, true, true},
           // Windows refuses a name with "?" as no name at all: 024.
           Case{" /?", "", OS_GENERAL_FAILURE, true, true},
           Case{" -?", "", OS_GENERAL_FAILURE, true, true},
           Case{" --help", TEXT, OS_OK, true, false},
           Case{" -h", "short", OS_OK, true, false},          // read, but short: 018
           Case{" -h", TEXT, OS_ACCESS_DENIED, true, false},  // there, but not readable
           Case{" FOO.BAR", "", OS_OK, true, false},
           Case{"", "", OS_OK, false, false},
           Case{" /?", "", OS_GENERAL_FAILURE, false, false},
       }) {
    FakeOs os;
    os.command = c.command;
    os.stderr_terminal = c.terminal;
    const std::string name = c.command.empty() ? "" : c.command.substr(1);
    if (!c.file.empty()) {
      os.files[name] = c.file;
    }
    if (c.open_error != OS_OK) {
      os.open_errors = {c.open_error, c.open_error};
    }
    queltrix::Run run(os);
    const std::uint8_t status = testing::run_to_end(run);
    EXPECT_EQ(os.stderr_bytes.rfind("Usage: queltrix", 0) == 0, c.usage) << c.command;
    EXPECT_EQ(os.stdout_bytes.substr(0, BANNER_LINE.size()), BANNER_LINE);
    if (c.file.empty() || c.open_error != OS_OK) {
      EXPECT_EQ(status, STATUS_RUN_ERROR) << c.command;
    }
  }
}

// Text on standard error that follows the run-error message starts on a line
// of its own when both streams show on one terminal, and only then.
TEST(Program, TextOnStandardErrorStartsItsOwnLineAfterTheRunErrorMessage) {
  for (const bool shared : {true, false}) {
    for (const std::string command : {"", " LONGFILENAME.DAT"}) {
      FakeOs os;
      os.command = command;
      os.stderr_terminal = true;
      os.stdout_terminal = shared;
      queltrix::Run run(os);
      EXPECT_EQ(testing::run_to_end(run), STATUS_RUN_ERROR);
      EXPECT_EQ(os.stdout_bytes, BANNER_LINE + "\r\nRun time error number: 004") << command;
      ASSERT_FALSE(os.stderr_bytes.empty()) << command;
      EXPECT_EQ(os.stderr_bytes.rfind("\r\n", 0) == 0, shared) << command;
      const std::string text = os.stderr_bytes.substr(shared ? 2 : 0);
      EXPECT_TRUE(text.starts_with(command.empty() ? "Usage: " : "queltrix: ")) << command;
    }
  }
}

// A setting that nothing reads is named on standard error before the banner
// and before any file is looked at; the run is the one it would be without.
TEST(Program, SettingsWithoutEffectAreNamedBeforeAnythingIsTouched) {
  const std::string GIF = "GIF89a" + std::string(94, '\x01');
  const std::string LETTERS = "the letters that have one are N, W, X, L, U and F\r\n";
  struct Case {
    std::string groups;
    bool terminal;
    std::string warning;  // empty: none
  };
  for (const Case& c : {
           Case{"(+B)", true, "queltrix: the setting B has no effect; " + LETTERS},
           Case{"(+b)", true, "queltrix: the setting B has no effect; " + LETTERS},
           Case{"(+B3)", true, "queltrix: the setting B has no effect; " + LETTERS},
           Case{"(+Q,+B) (+3)", true,
                "queltrix: the settings B, Q and 3 have no effect; " + LETTERS},
           Case{"(+D)", true, "queltrix: the setting D has no effect; " + LETTERS},
           Case{"(+Z)(+0)", true, "queltrix: the settings Z and 0 have no effect; " + LETTERS},
           Case{"(+B)", false, ""},
           Case{"(-B)", true, ""},
           Case{"(+B-B)", true, ""},
           Case{"(+W+X)", true, ""},
           Case{"", true, ""},
       }) {
    FakeOs os;
    os.command = c.groups.empty() ? " FOO.BAR" : " " + c.groups + " FOO.BAR";
    os.files["FOO.BAR"] = GIF;
    os.stderr_terminal = c.terminal;
    std::string said_before_the_banner = "(not reached)";
    os.on_request = [&](FakeOs& self, const testing::Request& request) {
      if (request.call == Call::write_stdout && self.count(Call::write_stdout) == 1) {
        said_before_the_banner = self.stderr_bytes;
      }
    };
    queltrix::Run run(os);
    EXPECT_EQ(testing::run_to_end(run), STATUS_RENAMED) << c.groups;
    EXPECT_EQ(said_before_the_banner, c.warning) << c.groups;
    EXPECT_EQ(os.stderr_bytes, c.warning) << c.groups;
    EXPECT_TRUE(os.files.contains("FOO.GIF")) << c.groups;
  }
}

// A name the 8.3 rules refuse (004) gets a hint at the whole-names setting
// on standard error, at a terminal only; standard output is the plain run's.
TEST(Program, ANameLongerThan83GetsAHintAtWholeNames) {
  const std::string HINT =
      "queltrix: not an 8.3 name; (+F) takes names as the host has them: long, with blanks, "
      "periods anywhere, any script\r\n";
  struct Case {
    std::string command;
    bool terminal;
    bool hint;
  };
  for (const Case& c : {
           Case{" LONGFILENAME.DAT", true, true}, Case{" FILE.JPEG", true, true},
           Case{" FOUND.000\\FILE0001.CHK", true, true}, Case{" LONGFILENAME.DAT", false, false},
           Case{" FOO.BAR", true, false},  // no such file: 013
           Case{"", true, false},          // no name: the usage instead
       }) {
    FakeOs os;
    os.command = c.command;
    os.stderr_terminal = c.terminal;
    queltrix::Run run(os);
    EXPECT_EQ(testing::run_to_end(run), STATUS_RUN_ERROR) << c.command;
    EXPECT_EQ(os.stderr_bytes == HINT, c.hint) << c.command;
    EXPECT_EQ(os.stdout_bytes, BANNER_LINE + "\r\nRun time error number: " +
                                   (c.command == " FOO.BAR" ? "013" : "004"))
        << c.command;
  }
}

}  // namespace
}  // namespace queltrix
