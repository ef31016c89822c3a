// What a batch is given as users' tools make it: lists and logs in other
// encodings, names a run would cut, pipes, links, the longest names and a
// real pseudo-terminal.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;
using namespace std::string_view_literals;

// A listed name is one file: a line whose name the run would cut, or that
// carries a byte no name holds, names no file, and nothing is touched; a NUL
// list keeps every byte but the NUL.
TEST_F(BatchRun, AListedNameIsTheWholeNameOrNone) {
  struct Case {
    std::string list;
    std::string line;  // the batch's line for the one name
  };
  const Case cases[] = {
      {"download (1)\n", "download (1): Run time error number: 004"},
      {"FILE 1.CHK\r\n", "FILE 1.CHK: Run time error number: 004"},
      {"BAR.CHK \n", "BAR.CHK : Run time error number: 004"},
      {"FOO.CHK old copy\n", "FOO.CHK old copy: Run time error number: 004"},
      {"recovered/X\nFILE0001.CHK"s + '\0', "recovered/X?FILE0001.CHK: Run time error number: 004"},
      {"B.CHK\r"s + '\0', "B.CHK?: Run time error number: 004"},
      {"LONGER.NAME.CHK\n", "LONGER.NAME.CHK: Run time error number: 004"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name :
         {"download", "FILE", "BAR.CHK", "FOO.CHK", "FILE0001.CHK", "B.CHK", "LONGER.NA"}) {
      write_file(name, ZIP);
    }
    const auto before = files();
    const Outcome o = run({"(+L)"}, c.list);
    EXPECT_EQ(o.status, 32) << c.line;
    ASSERT_EQ(log_lines(o).size(), 2u) << c.line;
    EXPECT_EQ(log_lines(o)[0], c.line);
    EXPECT_EQ(files(), before) << c.line;
  }
}

// The list's own path is taken whole: cut to the command text's 127
// characters, this one would name another list beside it.
TEST_F(BatchRun, TheListsPathIsNeverCut) {
  const std::string folder(110, 'd');
  write_file(folder + "/names.list.old", "A.DAT\n");
  write_file(folder + "/names.list", "B.DAT\n");
  write_file("A.DAT", GIF);
  write_file("B.DAT", GIF);
  const std::string path = folder + "/names.list.old";
  ASSERT_GT(path.size() + 6, 127u);
  const Outcome o = run({"(+L)", path});
  EXPECT_EQ(o.status, 0) << o.out;
  EXPECT_EQ(log_lines(o)[0], "A.DAT changed to A.GIF");
  EXPECT_EQ(read_file("A.GIF"), GIF);
  EXPECT_EQ(read_file("B.DAT"), GIF);
}

// An undo renames back only what a batch or its undo could have renamed:
// a regular file under its format's extension, both names a batch takes.
TEST_F(BatchRun, TheUndoTakesBackOnlyWhatABatchDid) {
  write_file("thesis.bak", "chapter one");
  write_file("D.GIF/inside", "a directory's file");
  std::string log = BANNER;
  log += "thesis.tex changed to thesis.bak\r\n";
  log += "D.DAT changed to D.GIF\r\n";
  if (!windows_host()) {
    ASSERT_EQ(::mkfifo((dir / "P.GIF").c_str(), 0644), 0);
    log += "P.DAT changed to P.GIF\r\n";
  }
  const Outcome o = run({"(+U)"}, log);
  EXPECT_EQ(o.status, 32);
  std::vector<std::string> expected;
  if (!windows_host()) {
    expected.push_back("P.GIF: Run time error number: 065");
  }
  expected.push_back("D.GIF: Run time error number: 065");
  expected.push_back("thesis.bak: Run time error number: 004");
  const auto lines = log_lines(o);
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  EXPECT_EQ(read_file("thesis.bak"), "chapter one");
  EXPECT_TRUE(fs::is_directory(dir / "D.GIF"));
  EXPECT_FALSE(fs::exists(dir / "thesis.tex"));
  EXPECT_FALSE(fs::exists(dir / "D.DAT"));
}

// Lists and logs as other tools write them: a UTF-8 mark without a banner,
// and UTF-16 of either byte order after its mark (made by iconv).
TEST_F(BatchRun, ListsAndLogsInTheEncodingsWindowsWrites) {
  const auto encoded = [&](const std::string& text, const char* encoding) {
    write_file("text.utf8", "\xEF\xBB\xBF" + text);
    const std::string command = "iconv -f UTF-8 -t "s + encoding + " < '" +
                                (dir / "text.utf8").string() + "' > '" +
                                (dir / "text.enc").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = read_file("text.enc");
    fs::remove(dir / "text.utf8");
    fs::remove(dir / "text.enc");
    return bytes;
  };
  for (const char* encoding : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_file("A.DAT", GIF);
    write_file("B.DAT", ZIP);
    const Outcome batch = run({"(+L)"}, encoded("A.DAT\r\nB.DAT\r\n", encoding));
    EXPECT_EQ(batch.status, 0) << encoding << batch.out;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"A.GIF", GIF}, {"B.ZIP", ZIP}}))
        << encoding;
    // The log as PowerShell would keep it, without its banner.
    const std::string log = "A.DAT changed to A.GIF\r\nB.DAT changed to B.ZIP\r\n";
    const Outcome undo = run({"(+U)"}, encoded(log, encoding));
    EXPECT_EQ(undo.status, 0) << encoding << undo.out;
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"A.DAT", GIF}, {"B.DAT", ZIP}}))
        << encoding;
  }
  // A name that is not ASCII once decoded is refused as any such name is.
  const Outcome o = run({"(+L)"}, encoded("caf\xC3\xA9.DAT\n", "UTF-16LE"));
  EXPECT_EQ(log_lines(o)[0], "caf\xC3\xA9.DAT: Run time error number: 004");
}

// A log that records no rename is not a success.
TEST_F(BatchRun, ALogWithoutARenamedLineSaysSo) {
  write_file("A.GIF", GIF);
  const Outcome o = run({"(+U)"}, BANNER + "A.DAT would change to A.GIF\r\n" +
                                      "Names: 1, would be renamed: 1, not recognised: 0,\r\n");
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(log_lines(o)[0], "No line of the log records a rename: nothing was changed");
  EXPECT_EQ(read_file("A.GIF"), GIF);
  const Outcome empty = run({"(+U)"}, "");
  EXPECT_EQ(empty.status, 0);
}

// No rename without its line: a log that cannot take its banner gets no
// rename at all, and a list that is the log itself is refused.
TEST_F(BatchRun, NoRenameThatNoLogRecords) {
  write_file("A.DAT", GIF);
  write_file("names", "A.DAT\n");
  const auto run_into = [&](const std::vector<std::string>& args, const std::string& out_path,
                            int flags) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_path.c_str(), flags, 0644);
    const int status = wait_for(spawn(args, in, out));
    ::close(in);
    ::close(out);
    return status;
  };
  for (const char* mode : {"(+L)", "(+U)"}) {
    EXPECT_EQ(run_into({mode, "names"}, "/dev/full", O_WRONLY), 32) << mode;
    EXPECT_EQ(read_file("A.DAT"), GIF) << mode;
  }
  // L typed for U: the list is the log this run appends to.
  const std::string logged = BANNER + "A.DAT changed to A.GIF\r\n";
  write_file("batch.log", logged);
  EXPECT_EQ(run_into({"(+L)", "batch.log"}, (dir / "batch.log").string(), O_WRONLY | O_APPEND), 32);
  const std::string refusal = "The list is the file this run writes to: nothing was changed";
  EXPECT_EQ(read_file("batch.log"),
            logged + BANNER + refusal + std::string(79 - refusal.size(), ' ') + "\r\n");
  EXPECT_EQ(read_file("A.DAT"), GIF);
}

// A list on a pipe its producer left non-blocking is waited on.
TEST_F(BatchRun, ANonBlockingPipeIsWaitedOn) {
  ONLY_ON_POSIX("a non-blocking pipe");
  write_file("A.DAT", GIF);
  write_file("B.DAT", GIF);
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::fcntl(in[0], F_SETFL, O_NONBLOCK), 0);
  const pid_t pid = spawn({"(+L)"}, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_EQ(::write(in[1], "A.DAT\n", 6), 6);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(::write(in[1], "B.DAT\n", 6), 6);
  ::close(in[1]);
  const std::string seen = drain(out[0]);
  ::close(out[0]);
  EXPECT_EQ(wait_for(pid), 0) << seen;
  EXPECT_EQ(read_file("A.GIF"), GIF);
  EXPECT_EQ(read_file("B.GIF"), GIF);
}

// A dry run predicts the real run, status included, for lists whose entries
// meet each other's names.
TEST_F(BatchRun, ADryRunFollowsWhatItsEarlierEntriesWouldDo) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> tree;
    std::vector<std::string> args;
    std::string input;
  };
  const std::vector<Case> cases = {
      {"a name listed twice", {{"A.DAT", GIF}}, {"(+L)"}, "A.DAT\nA.DAT\n"},
      {"a name listed after its own rename", {{"A.DAT", GIF}}, {"(+L)"}, "A.DAT\nA.GIF\n"},
      {"one directory spelled two ways",
       {{"D/X.DAT", GIF}, {"D/X.BIN", GIF}},
       {"(+L)"},
       "D/X.DAT\n./D/X.BIN\n"},
      {"a name freed by an earlier entry",
       {{"A.GIF", ZIP}, {"A.DAT", GIF}},
       {"(+L)"},
       "A.GIF\nA.DAT\n"},
      {"an undo log with a line twice",
       {{"A.GIF", GIF}},
       {"(+U)"},
       "A.DAT changed to A.GIF\r\nA.DAT changed to A.GIF\r\n"},
      {"an undo log with a chain",
       {{"B.ZIP", GIF}},
       {"(+U)"},
       "A.DAT changed to A.GIF\r\nA.GIF changed to A.ZIP\r\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    for (const auto& [name, content] : c.tree) {
      write_file(name, content);
    }
    std::vector<std::string> dry_args = c.args;
    dry_args[0].insert(dry_args[0].size() - 1, "+N");
    const Outcome dry = run(dry_args, c.input);
    EXPECT_EQ(files(), c.tree) << c.what;
    const Outcome real = run(c.args, c.input);
    EXPECT_EQ(dry.status, real.status) << c.what;
    const std::string predicted = as_done(dry.out);
    auto predicted_lines = log_lines({predicted, dry.status});
    auto real_lines = log_lines(real);
    predicted_lines.resize(predicted_lines.size() - 1);  // the summaries' widths differ
    real_lines.resize(real_lines.size() - 1);
    EXPECT_EQ(predicted_lines, real_lines) << c.what;
  }
}

// The reasons a batch gives: a hard link of the file under the new name is
// another name, not the file's own.
TEST_F(BatchRun, AHardLinkUnderTheNewNameExists) {
  ONLY_ON_POSIX("a hard link");
  write_file("X.DAT", GIF);
  fs::create_hard_link(dir / "X.DAT", dir / "X.GIF");
  write_file("Y.GIF", GIF);
  const Outcome o = run({"(+L)"}, "X.DAT\nY.GIF\n");
  EXPECT_EQ(log_lines(o)[0], "X.DAT not changed: X.GIF exists");
  EXPECT_EQ(log_lines(o)[1], "Y.GIF not changed: it already has its extension");
}

// A name of the host's longest length is taken with every line end.
TEST_F(BatchRun, TheLongestNameIsTakenWithCrLf) {
  ONLY_ON_POSIX("PATH_MAX of this host");
  std::string path;
  while (path.size() + 200 < 4095 - 13) {
    path += std::string(199, 'p') + "/";
  }
  path += std::string(4095 - 13 - path.size(), 'q') + "/A.DAT";
  path.resize(4095);
  const std::string name = path.substr(0, path.rfind('/') + 1) + "A.DAT";
  for (const std::string_view end : {"\n"sv, "\r\n"sv, "\0"sv}) {
    const Outcome o = run({"(+L)"}, name + std::string(end));
    const auto lines = log_lines(o);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].find("Run time error number: 004"), std::string::npos) << lines[0];
  }
}

// The progress line in a real pseudo-terminal: it never passes the terminal's
// width less one column, is cleared at the end, stays off a log that goes to
// the same terminal, and leaves the log written to a file as it is without a
// terminal.
TEST_F(BatchRun, TheProgressLineInAPseudoTerminal) {
  ONLY_ON_POSIX("a pseudo-terminal");
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the launcher's own terminal handling";
  }
  const auto make_files = [&] {
    for (int i = 0; i < 6; ++i) {
      write_file("F" + std::to_string(i) + ".DAT", GIF);
    }
  };
  // Names come slowly, so that the line is rewritten between them.
  const auto batch = [&](int stdout_fd, int stderr_fd) {
    int in[2];
    EXPECT_EQ(::pipe(in), 0);
    const pid_t pid = spawn_words(
        [&] {
          auto words = program_command();
          words.push_back("(+L)");
          return words;
        }(),
        in[0], stdout_fd, stderr_fd);
    ::close(in[0]);
    for (int i = 0; i < 6; ++i) {
      const std::string name = "F" + std::to_string(i) + ".DAT\n";
      EXPECT_EQ(::write(in[1], name.data(), name.size()), static_cast<ssize_t>(name.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    ::close(in[1]);
    return wait_for(pid);
  };
  const auto terminal_bytes = [](int master) {
    std::string seen;
    char buffer[4096];
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) {
      seen.append(buffer, static_cast<std::size_t>(got));
    }
    return seen;
  };

  make_files();
  const int plain = ::open((dir / "plain.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = ::open("/dev/null", O_WRONLY);
  EXPECT_EQ(batch(plain, null), 0);
  ::close(plain);
  ::close(null);
  const std::string plain_log = read_file("plain.log");
  fs::remove(dir / "plain.log");

  for (const unsigned short columns : {80, 40}) {
    for (const std::string& name : std::vector<std::string>{"F0", "F1", "F2", "F3", "F4", "F5"}) {
      fs::rename(dir / (name + ".GIF"), dir / (name + ".DAT"));
    }
    int master = -1, slave = -1;
    struct winsize size {};
    size.ws_col = columns;
    size.ws_row = 24;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    const int log = ::open((dir / "tty.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(batch(log, slave), 0);
    ::close(log);
    ::close(slave);
    const std::string shown = terminal_bytes(master);
    ::close(master);
    EXPECT_EQ(read_file("tty.log"), plain_log) << columns;
    fs::remove(dir / "tty.log");
    EXPECT_NE(shown.find(" done, "), std::string::npos) << columns;
    // Each rewrite starts at the line's start and fits the width less one.
    std::size_t at = 0;
    while ((at = shown.find('\r', at)) != std::string::npos) {
      const std::size_t next = std::min(shown.find('\r', at + 1), shown.size());
      EXPECT_LE(next - at - 1, columns - 1u) << columns;
      at = next;
    }
    // The last write clears the line: only blanks between its two CRs.
    const std::size_t last = shown.rfind('\r', shown.size() - 2);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(shown.find_first_not_of(' ', last + 1), shown.size() - 1) << columns;
  }

  // Standard output on the same terminal: the log's lines show, never the
  // progress line between them.
  for (const std::string& name : std::vector<std::string>{"F0", "F1", "F2", "F3", "F4", "F5"}) {
    fs::rename(dir / (name + ".GIF"), dir / (name + ".DAT"));
  }
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(batch(slave, slave), 0);
  ::close(slave);
  const std::string shown = terminal_bytes(master);
  ::close(master);
  EXPECT_EQ(shown.find(" done, "), std::string::npos);
  EXPECT_NE(shown.find("F5.DAT changed to F5.GIF"), std::string::npos);
}

// On Windows a list or log named by a device name is never opened: a serial
// line's read would never end.
TEST_F(BatchRun, WindowsAListNamedForADeviceIsNeverOpened) {
  if (!windows_host()) {
    GTEST_SKIP() << "device names are Windows's";
  }
  for (const char* device : {"COM1", "AUX", "nul.txt", "LPT1.LOG"}) {
    for (const char* mode : {"(+L)", "(+U)"}) {
      const Outcome o = run({mode, device});
      EXPECT_EQ(o.out, error_line("065")) << mode << " " << device;
      EXPECT_EQ(o.status, 32) << device;
    }
  }
}

}  // namespace
