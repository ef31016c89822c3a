// A verdict replaces only an extension it can prove wrong, the run leaves its
// own log and list alone, and the log gives every name back exactly.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "support/end_to_end.h"

namespace queltrix::end_to_end {
namespace {

const std::string TEXT =
    "A few lines of text, long enough to fill more than one record of eighty bytes,\n"
    "with a line end among them.\n";
// A DOS header that holds together, as a Windows program's stub has it.
const std::string PROGRAM =
    std::string("MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xFF\xFF", 14) + std::string(86, '\x04');

class RightNames : public BatchRun {
 protected:
  // Starts the program with its standard input read from one file of the
  // scratch directory and its standard output written to another.
  int run_redirected(const std::vector<std::string>& args, const std::string& input,
                     const std::string& output) {
    const int in = ::open((dir / input).c_str(), O_RDONLY);
    const int out = ::open((dir / output).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = spawn(args, in, out);
    ::close(in);
    ::close(out);
    return wait_for(pid);
  }

  bool has_line(const std::string& log, const std::string& wanted) {
    const auto lines = lines_of(log, Padding::dropped, Unended::kept);
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
  }
};

// Without an option group the run is the plain one: a library is a program
// and gets EXE; under X its extension is right for the verdict's family.
TEST_F(RightNames, ThePlainRunStaysAsItWas) {
  write_file("SETUP.DLL", PROGRAM);
  const Outcome extended = run({"(+X+W)", "SETUP.DLL"});
  EXPECT_EQ(extended.status, 2);
  EXPECT_NE(extended.out.find("SETUP.DLL not changed: .DLL is an EXE format"), std::string::npos)
      << extended.out;
  const Outcome plain = run({"SETUP.DLL"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, BANNER + report_line("SETUP.DLL changed to SETUP.EXE"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"SETUP.EXE", PROGRAM}}));
}

// cd recovered; find . -type f | queltrix '(+L+X)' > batch.log: the shell
// makes the log before the list names it. Neither the log nor the list is
// renamed, and the dry run says the same of its own log.
TEST_F(RightNames, TheLogItWritesAndTheListItReadsAreLeftAlone) {
  std::string list;
  for (const char* name : {"FILE0001.CHK", "FILE0002.CHK", "FILE0003.CHK", "FILE0004.CHK"}) {
    write_file(name, GIF);
    list += std::string(name) + "\n";
  }
  // More than a record of text: a list named .chk would be renamed .TXT.
  write_file("names.chk", list + "preview.dat\nbatch.dat\nnames.chk\n");
  write_file("preview.dat", "");
  write_file("batch.dat", "");
  EXPECT_EQ(run_redirected({"(+L+X+N)", "names.chk"}, "names.chk", "preview.dat"), 0);
  const std::string preview = read_file("preview.dat");
  EXPECT_TRUE(has_line(preview, "preview.dat would not change: it is the log this run writes"))
      << preview;
  EXPECT_TRUE(has_line(preview, "names.chk would not change: it is the list this run reads"))
      << preview;

  EXPECT_EQ(run_redirected({"(+L+X)", "names.chk"}, "names.chk", "batch.dat"), 0);
  const std::string log = read_file("batch.dat");
  EXPECT_TRUE(has_line(log, "batch.dat not changed: it is the log this run writes")) << log;
  EXPECT_TRUE(has_line(log, "names.chk not changed: it is the list this run reads")) << log;
  EXPECT_TRUE(has_line(log, "FILE0001.CHK changed to FILE0001.GIF")) << log;
  // The preview was no file of this run: text named .dat becomes .TXT.
  EXPECT_TRUE(has_line(log, "preview.dat changed to preview.TXT")) << log;
  // The dry run's batch.dat was empty then; the preview is text by now.
  EXPECT_NE(preview.find("would be renamed: 4,"), std::string::npos) << preview;
  EXPECT_NE(log.find("renamed: 5,"), std::string::npos) << log;
  const auto left = files();
  EXPECT_TRUE(left.contains("batch.dat") && left.contains("names.chk") &&
              left.contains("FILE0004.GIF") && left.contains("preview.TXT"));
}

// A log whose line names the log itself as the renamed file: the undo does
// not rename the log it reads.
TEST_F(RightNames, TheUndoLeavesTheLogItReadsAlone) {
  write_file("b.txt", BANNER + "b.chk changed to b.txt\r\n" + TEXT);
  const Outcome undo = run({"(+U+F)", "b.txt"});
  EXPECT_EQ(undo.status, 0) << undo.out;
  EXPECT_TRUE(has_line(undo.out, "b.txt not changed: it is the log this run reads")) << undo.out;
  EXPECT_TRUE(files().contains("b.txt"));
}

// "trail.dat " ends in a blank: its last part holds one, so it has no
// extension and gets one appended. Lines of whole names are not padded, so
// the undo and the undo of the undo give back every name byte for byte, and
// never touch "trail.dat" beside it.
TEST_F(RightNames, TrailingBlanksComeBackThroughTheLog) {
  ONLY_ON_POSIX("Windows drops the blanks a name ends in");
  write_file("trail.dat ", GIF);
  write_file("trail.dat", JPEG);
  const Outcome batch = run({"(+L+F)"}, "trail.dat \n");
  EXPECT_EQ(batch.out,
            BANNER + "trail.dat  changed to trail.dat .gif\r\n" +
                "Names: 1, renamed: 1, not recognised: 0, not changed: 0, run errors: 0\r\n");
  write_file("batch.log", batch.out);
  const Outcome undo = run({"(+U+F)", "batch.log"});
  EXPECT_NE(undo.out.find("\r\ntrail.dat .gif changed to trail.dat \r\n"), std::string::npos)
      << undo.out;
  EXPECT_TRUE(files().contains("trail.dat "));
  write_file("undo.log", undo.out);
  const Outcome again = run({"(+U+F)", "undo.log"});
  EXPECT_NE(again.out.find("\r\ntrail.dat  changed to trail.dat .gif\r\n"), std::string::npos)
      << again.out;
  const auto left = files();
  EXPECT_EQ(left.at("trail.dat .gif"), GIF);
  EXPECT_EQ(left.at("trail.dat"), JPEG);
  EXPECT_EQ(left.size(), 4u);  // with the two logs
}

// Periods followed by words, and times, are no extensions: the format's is
// appended and nothing collides.
TEST_F(RightNames, PeriodsThatEndNoExtension) {
  const std::vector<std::string> names = {"Dr. Who", "Report v1.2 final",
                                          "Screenshot 2024-06-01 at 10.00.00",
                                          "Screenshot 2024-06-01 at 10.00.01"};
  for (const std::string& name : names) {
    write_file(name, GIF);
  }
  std::vector<std::string> args = {"(+F)"};
  args.insert(args.end(), names.begin(), names.end());
  const Outcome o = run(args);
  EXPECT_EQ(o.status, 0) << o.out;
  std::map<std::string, std::string> wanted;
  for (const std::string& name : names) {
    wanted[name + ".gif"] = GIF;
  }
  EXPECT_EQ(files(), wanted);
}

// The extension's case follows the name's letters in any script.
TEST_F(RightNames, TheExtensionsCaseFollowsLettersOfAnyScript) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xCE\x9D\xCE\x95\xCE\xA1\xCE\x9F", "\xCE\x9D\xCE\x95\xCE\xA1\xCE\x9F.GIF"},  // ΝΕΡΟ
      {"\xCE\xBD\xCE\xB5\xCF\x81\xCE\xBF", "\xCE\xBD\xCE\xB5\xCF\x81\xCE\xBF.gif"},  // νερο
      {"\xC3\x89\xC3\x89", "\xC3\x89\xC3\x89.GIF"},                                  // ÉÉ
      {"\xC3\x89T\xC3\x89", "\xC3\x89T\xC3\x89.GIF"},                                // ÉTÉ
      {"\xC3\x89t\xC3\xA9", "\xC3\x89t\xC3\xA9.gif"},                                // Été
  };
  for (const auto& [name, new_name] : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_file(name, GIF);
    const Outcome o = run({"(+F)", name});
    EXPECT_EQ(o.out, BANNER + name + " changed to " + new_name + "\r\n \r\n") << name;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{new_name, GIF}})) << name;
  }
}

// A padded line is padded by characters: a name with accents takes as much
// of the line as one without. 8.3 names refuse it, and its line shows it.
TEST_F(RightNames, PaddedLinesArePaddedByCharacters) {
  write_file("\xC3\x89t\xC3\xA9.DAT", GIF);
  const Outcome o = run({"(+L)"}, "\xC3\x89t\xC3\xA9.DAT\n");
  const std::string line = "\xC3\x89t\xC3\xA9.DAT: Run time error number: 004";
  const std::size_t characters = 35;  // of the line's 37 bytes
  EXPECT_EQ(o.out.substr(BANNER.size(), line.size() + 79 - characters + 2),
            line + std::string(79 - characters, ' ') + "\r\n");
}

}  // namespace
}  // namespace queltrix::end_to_end
