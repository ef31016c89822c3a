// Inputs that once made the program do what it must not: names read as
// settings, a dry run that did not predict the real run, a log line passed
// over without a word, one failure given two outcomes on two hosts.
#include <map>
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
  // Whole names: the line is not padded.
  EXPECT_EQ(after_dashes.out, BANNER + "(-N) would change to (-N).GIF\r\n \r\n");
  EXPECT_EQ(read_file("(-N)"), GIF);
}

// "(+U) log" named after the settings is the file to rename, not an undo of
// "log"; a log or a list named "(+N) ..." is read, and its renames are real.
TEST_F(EndToEnd, WholeNamesListOrLogNamedLikeSettings) {
  write_file("log", BANNER + "PIC.GIF changed to PIC.DAT\r\n");
  write_file("PIC.DAT", GIF);
  write_file("(+U) log", GIF);
  const Outcome one = run({"(+F)", "(+U) log"});
  EXPECT_EQ(one.out, BANNER + "(+U) log changed to (+U) log.gif\r\n \r\n");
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

// A pattern that matches nothing names no file: 013, on Windows (where the
// program expands it and keeps it as typed) as on Linux (where the shell
// hands it on as typed).
TEST_F(EndToEnd, WholeNamePatternThatMatchesNothingIsNoSuchFile) {
  write_file("PIC.GIF", GIF);
  for (const std::string pattern : {"*.dat", "?.dat", "sub*"}) {
    const Outcome o = run({"(+F)", pattern});
    EXPECT_EQ(o.out, error_line("013")) << pattern;
    EXPECT_EQ(o.status, 32) << pattern;
  }
  const Outcome two = run({"(+F)", "*.dat", "*.bin"});
  EXPECT_EQ(log_lines(two),
            (std::vector<std::string>{
                "*.dat: Run time error number: 013", "*.bin: Run time error number: 013",
                "Names: 2, renamed: 0, not recognised: 0, not changed: 0, run errors: 2"}));
  EXPECT_EQ(read_file("PIC.GIF"), GIF);
}

// A link whose target an earlier name renames leads nowhere by the time the
// batch reaches it: the dry run says 013, as the real run does, with 8.3
// names and with whole names, through a chain of links and into another
// directory too.
TEST_F(BatchRun, DryRunKnowsALinkToARenamedFileLeadsNowhere) {
  ONLY_ON_POSIX("links made by the test");
  const auto make = [&] {
    fs::remove_all(dir);
    fs::create_directories(dir / "SUB");
    write_file("A.DAT", GIF);
    write_file("SUB/B.DAT", GIF);
    write_file("C.DAT", GIF);
    fs::create_symlink("A.DAT", dir / "LINK.DAT");
    fs::create_symlink("LINK.DAT", dir / "CHAIN.DAT");
    fs::create_symlink("SUB/B.DAT", dir / "DOWN.DAT");
    fs::create_symlink("../C.DAT", dir / "SUB/UP.DAT");
    fs::create_symlink("C.DAT", dir / "KEPT.DAT");  // its target is listed after it
  };
  const std::string list =
      "A.DAT\nLINK.DAT\nCHAIN.DAT\nSUB/B.DAT\nDOWN.DAT\nKEPT.DAT\nC.DAT\n"
      "SUB/UP.DAT\n";
  for (const std::string settings : {"(+L)", "(+L+F)"}) {
    make();
    const Outcome dry = run({settings.substr(0, settings.size() - 1) + "+N)"}, list);
    const Outcome real = run({settings}, list);
    EXPECT_EQ(log_lines({as_done(dry.out), dry.status}), log_lines(real)) << settings;
    EXPECT_EQ(dry.status, real.status) << settings;
    const auto lines = log_lines(real);
    ASSERT_EQ(lines.size(), 9u) << real.out;
    EXPECT_EQ(lines[1], "LINK.DAT: Run time error number: 013");
    EXPECT_EQ(lines[4], "DOWN.DAT: Run time error number: 013");
    EXPECT_EQ(lines[5], "KEPT.DAT changed to KEPT.GIF");
    EXPECT_EQ(lines[7], "SUB/UP.DAT: Run time error number: 013");
  }
}

// A directory of a host whose names have no case can still hold two entries
// that differ only in case: Wine on a Linux file system does (it finds the
// exact spelling first, then any other), and so does an NTFS directory with
// case sensitivity turned on. The dry run predicts the real run there: a
// name an earlier entry renames away still reaches the entry left, and a
// file renamed into a name is read as the one renamed there.
TEST_F(BatchRun, WindowsDryRunFollowsEntriesThatDifferOnlyInCase) {
  ONLY_ON_WINDOWS("two entries of one key, made on the Linux side of Wine");
  const std::string text(100, 't');
  struct Case {
    std::vector<std::string> settings;  // the real run's; the dry run adds N
    std::string list;
    std::map<std::string, std::string> start;
    std::vector<std::string> lines;
    std::map<std::string, std::string> after;
  };
  const std::string two_gifs =
      "Names: 2, renamed: 1, not recognised: 0, not changed: 1, "
      "run errors: 0";
  const Case cases[] = {
      {{"(+F)", "*.DAT"},
       "",
       {{"X.DAT", GIF}, {"x.dat", GIF}},
       {"X.DAT changed to X.GIF", "x.dat not changed: x.gif exists", two_gifs},
       {{"X.GIF", GIF}, {"x.dat", GIF}}},
      {{"(+L+F)"},
       "x.dat\r\nX.DAT\r\n",
       {{"X.DAT", GIF}, {"x.dat", GIF}},
       {"x.dat changed to x.gif", "X.DAT not changed: X.GIF exists", two_gifs},
       {{"X.DAT", GIF}, {"x.gif", GIF}}},
      {{"(+L)"},
       "X.DAT\r\nx.dat\r\n",
       {{"X.DAT", GIF}, {"x.dat", GIF}},
       {"X.DAT changed to X.GIF", "x.dat not changed: x.GIF exists", two_gifs},
       {{"X.GIF", GIF}, {"x.dat", GIF}}},
      {{"(+L+F)"},
       "X.DAT\r\nx.dat\r\nX.DAT\r\n",
       {{"X.DAT", GIF}, {"x.dat", JPEG}},
       {"X.DAT changed to X.GIF", "x.dat changed to x.jpg", "X.DAT: Run time error number: 013",
        "Names: 3, renamed: 2, not recognised: 0, not changed: 0, run errors: 1"},
       {{"X.GIF", GIF}, {"x.jpg", JPEG}}},
      {{"(+L+F)"},
       "x.dat\r\nx.gif\r\n",
       {{"x.dat", GIF}, {"X.DAT", text}},
       {"x.dat changed to x.gif", "x.gif not changed: it already has its extension", two_gifs},
       {{"x.gif", GIF}, {"X.DAT", text}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings[0] + " " + c.list);
    const auto make = [&] {
      fs::remove_all(dir);
      fs::create_directories(dir);
      for (const auto& [name, content] : c.start) {
        write_file(name, content);
      }
    };
    make();
    std::vector<std::string> dry_settings = c.settings;
    dry_settings[0].insert(dry_settings[0].size() - 1, "+N");
    const Outcome dry = run(dry_settings, c.list);
    EXPECT_EQ(files(), c.start);
    const Outcome real = run(c.settings, c.list);
    EXPECT_EQ(log_lines(real), c.lines);
    EXPECT_EQ(log_lines({as_done(dry.out), dry.status}), log_lines(real));
    EXPECT_EQ(dry.status, real.status);
    EXPECT_EQ(files(), c.after);
  }
}

}  // namespace
