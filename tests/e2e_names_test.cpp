// Whole names the program must refuse, or take as the host takes them: names
// that do not decode, C1 controls, Windows device names decided as Windows
// decides them, and the periods and blanks Windows drops at a component's end.
#include <map>
#include <string>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;

const std::string FFFD = "\xEF\xBF\xBD";

// A list as Windows PowerShell 5.1 writes it: UTF-16 after its mark.
std::string utf16_list(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// A C1 control (U+0085 and U+009B here) acts on a terminal as a C0 one does:
// refused in a run and in a batch, shown as "?", never written raw.
TEST_F(BatchRun, WholeNamesWithC1ControlsAreRefused) {
  const std::map<std::string, std::string> start = {{"y\xC2\x85.dat", GIF},
                                                    {"d\xC2\x9B/z.dat", GIF}};
  for (const auto& [name, content] : start) {
    write_file(name, content);
  }
  for (const auto& [name, content] : start) {
    const Outcome o = run({"(+F)", name});
    EXPECT_EQ(o.out, error_line("004")) << name;
    EXPECT_EQ(o.status, 32) << name;
  }
  const Outcome listed = run({"(+L+F)"}, "y\xC2\x85.dat\nd\xC2\x9B/z.dat\n");
  EXPECT_EQ(log_lines(listed), (std::vector<std::string>{
                                   "y?.dat: Run time error number: 004",
                                   "d?/z.dat: Run time error number: 004",
                                   "Names: 2, renamed: 0, not recognised: 0, not changed: 0, "
                                   "run errors: 2",
                               }));
  EXPECT_EQ(listed.out.find("\xC2\x85"), std::string::npos);
  EXPECT_EQ(files(), start);
}

// A lone surrogate in a UTF-16 list names no file: its line says 004, and a
// file that really bears U+FFFD in its name is left alone.
TEST_F(BatchRun, WholeNamesFromUtf16ThatDoesNotDecodeAreRefused) {
  write_file("x" + FFFD + ".dat", GIF);
  const Outcome o = run({"(+L+F)"}, utf16_list(u"x\xD83D.dat\r\nw\xDE00.dat\r\n"));
  EXPECT_EQ(log_lines(o), (std::vector<std::string>{
                              "x" + FFFD + ".dat: Run time error number: 004",
                              "w" + FFFD + ".dat: Run time error number: 004",
                              "Names: 2, renamed: 0, not recognised: 0, not changed: 0, "
                              "run errors: 2",
                          }));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"x" + FFFD + ".dat", GIF}}));
}

// On POSIX every byte but "/" and NUL is a name's: bytes that are not UTF-8,
// and names that end in a period or a blank, are the host's own names.
TEST_F(EndToEnd, WholeNamesOnPosixAreTheHostsBytes) {
  ONLY_ON_POSIX("Windows changes or refuses these names");
  const std::pair<std::string, std::string> cases[] = {
      {"l\xE9.dat", "l\xE9.gif"},
      {"a.", "a..gif"},
      {"c.dat.", "c.dat..gif"},
      {"x.dat ", "x.dat .gif"},  // "dat " holds a blank: no extension
  };
  for (const auto& [name, new_name] : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_file(name, GIF);
    const Outcome o = run({"(+F)", name});
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_EQ(o.out, BANNER + name + " changed to " + new_name + "\r\n \r\n") << name;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{new_name, GIF}})) << name;
  }
}

// Windows drops the periods and blanks a component ends in before it looks
// the name up: "a." would open the file "a" and rename it from a name it does
// not have. Such names are refused, in a run and in a batch, and the files
// Windows would have opened are left as they are.
TEST_F(BatchRun, WindowsWholeNamesEndingInAPeriodOrABlankAreRefused) {
  ONLY_ON_WINDOWS("Windows drops them");
  const std::map<std::string, std::string> start = {
      {"a", GIF}, {"c.dat", GIF}, {"x.dat", GIF}, {"dir/x.dat", GIF}};
  for (const auto& [name, content] : start) {
    write_file(name, content);
  }
  for (const std::string name : {"a.", "c.dat.", "x.dat ", "x.dat. .", "dir.\\x.dat"}) {
    const Outcome o = run({"(+F)", name});
    EXPECT_EQ(o.out, error_line("004")) << name;
    EXPECT_EQ(o.status, 32) << name;
  }
  const Outcome listed = run({"(+L+F)"}, "a.\nc.dat.\ndir.\\x.dat\n");
  EXPECT_EQ(log_lines(listed), (std::vector<std::string>{
                                   "a.: Run time error number: 004",
                                   "c.dat.: Run time error number: 004",
                                   "dir.\\x.dat: Run time error number: 004",
                                   "Names: 3, renamed: 0, not recognised: 0, not changed: 0, "
                                   "run errors: 3",
                               }));
  EXPECT_EQ(files(), start);
}

// Windows opens these as devices: the part before the first period with the
// blanks before it dropped, and COM and LPT with a superscript digit. None is
// ever opened (nothing is created), in a run, a batch, or as a list's name.
TEST_F(BatchRun, WindowsDeviceNamesAsWindowsDecidesThem) {
  ONLY_ON_WINDOWS("Windows devices");
  for (const std::string name : {"COM1 .dat", "nul .txt", "CON  .x", "COM\xC2\xB9.dat",
                                 "lpt\xC2\xB3", "NUL:.txt", "\\\\.\\NUL", "\\\\.\\COM1"}) {
    const Outcome o = run({"(+F)", name});
    EXPECT_EQ(o.out, error_line("065")) << name;
    EXPECT_EQ(o.status, 32) << name;
  }
  // A trailing blank is refused first: Windows would drop it.
  EXPECT_EQ(run({"(+F)", "COM1 "}).out, error_line("004"));
  const Outcome listed = run({"(+L+F)"}, "COM1 .dat\nsub\\aux .log\n");
  EXPECT_EQ(log_lines(listed)[0], "COM1 .dat: Run time error number: 065");
  for (const char* list : {"COM1 ", "nul .txt", "COM\xC2\xB2"}) {
    EXPECT_EQ(run({"(+L)", list}).out, error_line("065")) << list;
  }
  EXPECT_TRUE(files().empty()) << "nothing is created";
}

// A lone surrogate on the command line never becomes U+FFFD, and a list's
// bytes that are not UTF-8 are read in the code page its writer used (with
// no console, the OEM page: E9 is Greek capital theta in 437): the file that
// bears U+FFFD is left alone.
TEST_F(BatchRun, WindowsNamesThatDoNotDecodeAreRefused) {
  ONLY_ON_WINDOWS("names are UTF-16 there");
  write_file("x" + FFFD + ".dat", GIF);
  const Outcome one = run_words(exact_command_line(u"queltrix (+F) x\xD83D.dat"));
  EXPECT_EQ(one.out, error_line("004"));
  EXPECT_EQ(one.status, 32);
  const Outcome several = run_words(exact_command_line(u"queltrix (+F) x\xDE00.dat x\xD83D.dat"));
  EXPECT_EQ(log_lines(several).size(), 3u);
  EXPECT_EQ(several.out.find(" changed to "), std::string::npos) << several.out;
  const Outcome listed = run({"(+L+F)"}, "x\xE9.dat\n");
  EXPECT_EQ(log_lines(listed)[0], "x\xCE\x98.dat: Run time error number: 013");
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"x" + FFFD + ".dat", GIF}}));
}

}  // namespace
