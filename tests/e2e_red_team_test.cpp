// Inputs that once made the program do what it must not: names read as
// settings, a dry run that did not predict the real run, a log line passed
// over without a word, one failure given two outcomes on two hosts.
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;

// An edited line of a log (NEW no name a batch gives OLD) gets 004 from
// the undo, with whole names as with 8.3 names; nothing is renamed.
TEST_F(EndToEnd, UndoRefusesAnEditedLineInEitherNaming) {
  struct Case {
    std::vector<std::string> settings;
    std::string old_name, new_name;
  };
  const Case cases[] = {
      {{"(+U)"}, "A.CHK", "A.GIX"},
      {{"(+U+F)"}, "A.CHK", "A.GIX"},
      {{"(+U+F)"}, "my pic.dat", "my pic.gix"},
  };
  for (const Case& c : cases) {
    write_file(c.new_name, GIF);
    write_file("undo-me.log", BANNER + c.old_name + " changed to " + c.new_name +
                                  "\r\nNames: 1, renamed: 1, not recognised: 0, not changed: 0, "
                                  "run errors: 0\r\n");
    std::vector<std::string> args = c.settings;
    args.push_back("undo-me.log");
    const Outcome o = run(args);
    const auto lines = log_lines(o);
    ASSERT_EQ(lines.size(), 2u) << o.out;
    EXPECT_EQ(lines[0], c.new_name + ": Run time error number: 004");
    EXPECT_EQ(lines[1], "Names: 1, renamed: 0, not recognised: 0, not changed: 0, run errors: 1");
    EXPECT_EQ(o.status, 32);
    EXPECT_EQ(read_file(c.new_name), GIF);
    fs::remove(dir / c.new_name);
  }
}

// A list or a log that is a directory is refused before anything is read,
// 065 and no summary, on every host.
TEST_F(EndToEnd, AListThatIsADirectoryGets065) {
  fs::create_directories(dir / "names");
  write_file("PIC.DAT", GIF);
  for (const std::string settings : {"(+L)", "(+L+F)", "(+U)", "(+U+F)", "(+L+N)"}) {
    const Outcome o = run({settings, "names"});
    EXPECT_EQ(o.out, error_line("065")) << settings;
    EXPECT_EQ(o.status, 32) << settings;
  }
  EXPECT_EQ(read_file("PIC.DAT"), GIF);
}

}  // namespace
