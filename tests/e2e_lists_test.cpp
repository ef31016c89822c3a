// How the real program reads a list before it takes a name of it: a FIFO
// whose writer has not come, UTF-16 without a mark as cmd /u writes it, a
// start that could be read two ways, and on Windows a list in the console's
// code page as cmd's dir writes it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;

// The bytes iconv makes of UTF-8 text: UTF-16LE and UTF-16BE without a mark.
std::string iconv_of(const fs::path& dir, const std::string& text, const char* encoding) {
  { std::ofstream(dir / "text.utf8", std::ios::binary) << text; }
  const std::string command = "iconv -f UTF-8 -t "s + encoding + " < '" +
                              (dir / "text.utf8").string() + "' > '" + (dir / "text.enc").string() +
                              "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir / "text.enc", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  fs::remove(dir / "text.utf8");
  fs::remove(dir / "text.enc");
  return bytes;
}

// Whether the process waits in poll, as the list's read does.
bool waits_in_poll(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  return in >> number && (number == SYS_poll || number == SYS_ppoll);
}

// A FIFO named as the list waits for its writer; Ctrl-C ends that wait like
// any wait for the list: the summary, exit status 150, nothing renamed. A
// writer that comes is read.
TEST_F(BatchRun, CtrlCWhileAFifoListAwaitsItsWriter) {
  ONLY_ON_POSIX("FIFOs and SIGINT");
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the signal would reach the launcher";
  }
  write_file("A.DAT", GIF);
  write_file("B.GIF", GIF);
  ASSERT_EQ(::mkfifo((dir / "list").c_str(), 0644), 0);
  // Starts the program on the FIFO and comes back once it waits there.
  const auto started_waiting = [&](const char* group, int& out) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    const int in = ::open("/dev/null", O_RDONLY);
    const pid_t pid = spawn({group, "list"}, in, ends[1]);
    ::close(in);
    ::close(ends[1]);
    out = ends[0];
    bool waiting = false;
    for (int tries = 0; tries < 5000 && !(waiting = waits_in_poll(pid)); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waiting) << group << ": the program never came to wait for its list";
    return pid;
  };
  for (const char* group : {"(+L)", "(+L+F)", "(+U+F)"}) {
    int out = -1;
    const pid_t pid = started_waiting(group, out);
    ::kill(pid, SIGINT);
    const Outcome o{drain(out), wait_for(pid)};
    ::close(out);
    EXPECT_EQ(o.status, 150) << group << o.out;
    EXPECT_EQ(log_lines(o), (std::vector<std::string>{
                                "Names: 0, renamed: 0, not recognised: 0, not changed: 0, "
                                "run errors: 0,",
                                "left untouched: 0",
                            }))
        << group;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"A.DAT", GIF}, {"B.GIF", GIF}}))
        << group;
  }
  int out = -1;
  const pid_t pid = started_waiting("(+L)", out);
  const int writer = ::open((dir / "list").c_str(), O_WRONLY);
  ASSERT_TRUE(write_all(writer, "A.DAT\n"));
  ::close(writer);
  const Outcome o{drain(out), wait_for(pid)};
  ::close(out);
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"A.GIF", GIF}, {"B.GIF", GIF}}));
}

// The list cmd /u writes: UTF-16LE, CR LF, no mark. Its names are renamed;
// the one-letter files that its bytes would name, read as names ended by
// NUL, are never touched. UTF-16BE without a mark is read alike.
TEST_F(BatchRun, AUtf16ListWithoutAMarkAsCmdWritesIt) {
  const std::string names = "FOUND.000/FILE0001.CHK\r\nB.DAT\r\n";
  const std::map<std::string, std::string> one_letter = {{"F", GIF}, {"O", GIF}, {"U", GIF},
                                                         {"N", GIF}, {"D", GIF}, {"B", GIF}};
  for (const char* encoding : {"UTF-16LE", "UTF-16BE"}) {
    for (const char* group : {"(+L+N)", "(+L+X)", "(+L+F)"}) {
      fs::remove_all(dir);
      fs::create_directories(dir);
      for (const auto& [name, content] : one_letter) {
        write_file(name, content);
      }
      write_file("FOUND.000/FILE0001.CHK", GIF);
      write_file("B.DAT", ZIP);
      const std::string list = iconv_of(dir, names, encoding);
      ASSERT_NE(list.substr(0, 2), "\xFF\xFE");  // no mark
      ASSERT_NE(list.substr(0, 2), "\xFE\xFF");
      const Outcome o = run({group}, list);
      const bool dry = std::string_view(group) == "(+L+N)";
      EXPECT_EQ(o.status, 0) << encoding << group << o.out;
      ASSERT_EQ(log_lines(o).size(), 3u) << encoding << group << o.out;
      EXPECT_EQ(log_lines(o)[0],
                dry ? "FOUND.000/FILE0001.CHK would change to FOUND.000/FILE0001.GIF"
                    : "FOUND.000/FILE0001.CHK changed to FOUND.000/FILE0001.GIF")
          << encoding << group;
      EXPECT_EQ(log_lines(o)[1], dry ? "B.DAT would change to B.ZIP" : "B.DAT changed to B.ZIP")
          << encoding << group;
      std::map<std::string, std::string> expected = one_letter;
      if (dry) {
        expected.insert({{"FOUND.000/FILE0001.CHK", GIF}, {"B.DAT", ZIP}});
      } else {
        expected.insert({{"FOUND.000/FILE0001.GIF", GIF}, {"B.ZIP", ZIP}});
      }
      EXPECT_EQ(files(), expected) << encoding << group;
    }
  }
}

// Bytes that are one-letter names ended by NUL, or UTF-16 of one name: the
// list is refused before any name is taken, a dry run's and an undo's too.
TEST_F(BatchRun, AListThatCouldBeReadTwoWaysIsRefused) {
  write_file("t", GIF);
  write_file("o", GIF);
  const std::string list = "t\0o\0"s;
  for (const char* group : {"(+L)", "(+L+N)", "(+L+F)", "(+U)"}) {
    const Outcome o = run({group}, list);
    EXPECT_EQ(o.status, 32) << group << o.out;
    const bool undo = std::string_view(group) == "(+U)";
    EXPECT_EQ(log_lines(o).front(),
              undo ? "The log could be UTF-16 or lines ended by NUL: nothing was changed"
                   : "The list could be UTF-16 or names ended by NUL: nothing was changed")
        << group;
    EXPECT_TRUE(o.out.ends_with("\r\nRun time error number: 024")) << group << o.out;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"t", GIF}, {"o", GIF}})) << group;
  }
}

// cmd's dir writes the console's code page to a pipe; a program without a
// console reads in the OEM one. Wine's OEM page (437, or 850) has É at 0x90.
TEST_F(BatchRun, WindowsAListInTheConsolesCodePage) {
  ONLY_ON_WINDOWS("code pages");
  write_file("R\xC3\x89SUM\xC3\x89/A.DAT", GIF);
  write_file("R\xC3\x89SUM\xC3\x89/B\xC3\x89.DAT", ZIP);
  const Outcome o = run({"(+L+F)"}, "R\x90SUM\x90\\A.DAT\r\nR\x90SUM\x90\\B\x90.DAT\r\n");
  EXPECT_EQ(o.status, 0) << o.out;
  ASSERT_EQ(log_lines(o).size(), 3u) << o.out;
  EXPECT_EQ(log_lines(o)[0], "R\xC3\x89SUM\xC3\x89\\A.DAT changed to R\xC3\x89SUM\xC3\x89\\A.GIF");
  EXPECT_EQ(files(), (std::map<std::string, std::string>{
                         {"R\xC3\x89SUM\xC3\x89/A.GIF", GIF},
                         {"R\xC3\x89SUM\xC3\x89/B\xC3\x89.ZIP", ZIP},
                     }));
  // The log is UTF-8, and the undo reads it back; without F the directory
  // is entered by its name as well.
  const Outcome undo = run({"(+U+F)"}, o.out);
  EXPECT_EQ(undo.status, 0) << undo.out;
  const Outcome plain = run({"(+L)"}, "R\x90SUM\x90\\A.DAT\r\n");
  EXPECT_EQ(plain.status, 0) << plain.out;
  EXPECT_EQ(files(), (std::map<std::string, std::string>{
                         {"R\xC3\x89SUM\xC3\x89/A.GIF", GIF},
                         {"R\xC3\x89SUM\xC3\x89/B\xC3\x89.DAT", ZIP},
                     }));
}

}  // namespace
