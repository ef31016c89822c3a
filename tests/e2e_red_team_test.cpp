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

// Under whole names a name that begins with option groups is a name, never
// settings: a glob puts "(-N)x.dat" first, and the dry run stays a dry run.
TEST_F(EndToEnd, WholeNamesThatLookLikeSettingsAreNames) {
  write_file("(-N)x.dat", GIF);
  write_file("a.dat", GIF);
  const auto start = files();
  const Outcome dry = run({"(+F+N)", "(-N)x.dat", "a.dat"});
  EXPECT_EQ(
      log_lines(dry),
      (std::vector<std::string>{
          "(-N)x.dat would change to (-N)x.gif", "a.dat would change to a.gif",
          "Names: 2, would be renamed: 2, not recognised: 0, not changed: 0, run errors: 0"}));
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(files(), start);
  // "--" ends the settings: after it even an argument made of option groups
  // alone is a name.
  write_file("(-N)", GIF);
  const Outcome after_dashes = run({"(+F+N)", "--", "(-N)"});
  EXPECT_EQ(after_dashes.out, BANNER + report_line("(-N) would change to (-N).GIF"));
  EXPECT_EQ(read_file("(-N)"), GIF);
}

// "(+U) log" named after the settings is the file to rename, not an undo of
// "log"; a log or a list named "(+N) ..." is read, and its renames are real.
TEST_F(EndToEnd, WholeNamesListOrLogNamedLikeSettings) {
  write_file("log", BANNER + "PIC.GIF changed to PIC.DAT\r\n");
  write_file("PIC.DAT", GIF);
  write_file("(+U) log", GIF);
  const Outcome one = run({"(+F)", "(+U) log"});
  EXPECT_EQ(one.out, BANNER + report_line("(+U) log changed to (+U) log.gif"));
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(read_file("PIC.DAT"), GIF);

  write_file("(+N) list", "PIC.DAT\n");
  const Outcome listed = run({"(+L+F)", "--", "(+N) list"});
  EXPECT_EQ(log_lines(listed)[0], "PIC.DAT changed to PIC.GIF");
  write_file("(+N) log", listed.out);
  const Outcome undone = run({"(+U+F)", "(+N) log"});
  EXPECT_EQ(log_lines(undone)[0], "PIC.GIF changed to PIC.DAT");
  EXPECT_EQ(undone.status, 0);
  EXPECT_EQ(read_file("PIC.DAT"), GIF);
}

// The whole-names setting counts only as an argument of option groups alone
// before the names. Elsewhere the run is the plain one and reads its
// settings from the command text: "(+F)x.dat" there is the group and x.dat.
TEST_F(EndToEnd, WholeNamesSettingInsideANameIsThePlainRun) {
  write_file("x.dat", GIF);
  write_file("(+F)x.dat", GIF);
  const Outcome o = run({"(+N)", "(+F)x.dat"});
  EXPECT_EQ(o.out, BANNER + report_line("x.dat would change to x.GIF"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(read_file("x.dat"), GIF);
  EXPECT_EQ(read_file("(+F)x.dat"), GIF);
}

// On Windows the program expands "*" itself, after the settings are read:
// no name it matches is ever taken for settings, not even "(-N)".
TEST_F(EndToEnd, WindowsWildcardMatchesAreNeverSettings) {
  ONLY_ON_WINDOWS("POSIX shells expand the wildcards");
  write_file("(-N)", GIF);
  write_file("(-N)x.dat", GIF);
  const auto start = files();
  const Outcome o = run({"(+F+N)", "*"});
  EXPECT_EQ(
      log_lines(o),
      (std::vector<std::string>{
          "(-N) would change to (-N).GIF", "(-N)x.dat would change to (-N)x.gif",
          "Names: 2, would be renamed: 2, not recognised: 0, not changed: 0, run errors: 0"}));
  EXPECT_EQ(files(), start);
}

}  // namespace
