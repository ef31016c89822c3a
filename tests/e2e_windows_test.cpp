// What only the Windows build does, run under Wine: names without case,
// drives, the command line as typed, shares, sharing and the interrupt key.
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;
using namespace std::string_view_literals;

TEST_F(EndToEnd, WindowsNamesHaveNoCase) {
  ONLY_ON_WINDOWS("case-free names");
  write_file("foo.dat", GIF);
  const Outcome o = run({"FOO.DAT"});
  EXPECT_EQ(o.out, BANNER + report_line("FOO.DAT changed to FOO.GIF"));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FOO.GIF", GIF}}));
}

TEST_F(EndToEnd, WindowsRenameThatOnlyChangesCaseIsRefused) {
  ONLY_ON_WINDOWS("case-free names");
  write_file("pic.gif", GIF);
  for (const std::string name : {"PIC.GIF", "pic.gif"}) {
    const Outcome o = run({name});
    EXPECT_EQ(o.out, BANNER) << name;
    EXPECT_EQ(o.status, 2) << name;
  }
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"pic.gif", GIF}}));
}

TEST_F(EndToEnd, WindowsDrivesAreReal) {
  ONLY_ON_WINDOWS("drive letters");
  write_file("PIC.DAT", GIF);
  const Outcome relative = run({"z:PIC.DAT"});
  EXPECT_EQ(relative.out, BANNER + report_line("z:PIC.DAT changed to z:PIC.GIF"));
  EXPECT_EQ(relative.status, 0);
  write_file("SUB/X.DAT", GIF);
  // Read through drive Z, then refused: more than 16 characters to rename.
  const Outcome absolute = run({windows_path(dir / "SUB" / "X.DAT")});
  EXPECT_EQ(absolute.out, BANNER);
  EXPECT_EQ(absolute.status, 2);
  EXPECT_EQ(run({"Q:PIC.GIF"}).out, error_line("009")) << "no drive Q";
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"PIC.GIF", GIF}, {"SUB/X.DAT", GIF}}));
}

TEST_F(EndToEnd, WindowsCommandLineIsTakenAsTyped) {
  ONLY_ON_WINDOWS("the raw command line");
  write_file("PIC.DAT", GIF);
  const std::u16string refused[] = {u"queltrix   PIC.DAT", u"queltrix\tPIC.DAT",
                                    u"queltrix \uFF30IC.DAT"};
  for (const std::u16string& line : refused) {
    const Outcome o = run_words(exact_command_line(line));
    EXPECT_EQ(o.out, error_line("004"));
    EXPECT_EQ(o.status, 32);
  }
  const Outcome o = run_words(exact_command_line(u"\"C:\\a folder\\queltrix.exe\"  PIC.DAT"));
  EXPECT_EQ(o.out, error_line("004")) << "two blanks: the name starts with one";
  // Wine builds the command line from its arguments, quoting one that holds
  // a blank: the quote is then part of the text, and no name has one.
  EXPECT_EQ(run({"PIC DAT"}).out, error_line("004"));
  const Outcome quoted = run_words(exact_command_line(u"\"C:\\a folder\\queltrix.exe\" PIC.DAT"));
  EXPECT_EQ(quoted.out, BANNER + report_line("PIC.DAT changed to PIC.GIF"));
  EXPECT_EQ(quoted.status, 0);
}

// Wine reaches \\HOST\SHARE through a folder linked in its prefix; the link
// goes with the test.
struct Share {
  fs::path link;
  std::string path;
  explicit Share(const fs::path& folder) {
    const char* prefix = std::getenv("WINEPREFIX");
    const fs::path root = prefix ? fs::path(prefix) : fs::path(std::getenv("HOME")) / ".wine";
    const std::string name = "SHARE" + std::to_string(::getpid());
    link = root / "dosdevices/unc/QHOST" / name;
    fs::create_directories(link.parent_path());
    fs::remove(link);
    fs::create_directory_symlink(fs::absolute(folder), link);
    path = "\\\\QHOST\\" + name;
  }
  ~Share() { fs::remove(link); }
};

TEST_F(EndToEnd, WindowsCurrentDirectoryOnAShare) {
  ONLY_ON_WINDOWS("network paths");
  write_file("PIC.DAT", GIF);
  write_file("SUB/X.DAT", GIF);
  const Share shared(dir);
  const std::string& share = shared.path;
  const Outcome o = run_words(exact_command_line(u"queltrix PIC.DAT", share + "\\"));
  EXPECT_EQ(o.out, BANNER + report_line("PIC.DAT changed to PIC.GIF"));
  EXPECT_EQ(o.status, 0);
  const Outcome sub = run_words(exact_command_line(u"queltrix X.DAT", share + "\\SUB"));
  EXPECT_EQ(sub.status, 0) << sub.out;
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"PIC.GIF", GIF}, {"SUB/X.GIF", GIF}}));
}

TEST_F(EndToEnd, WindowsCurrentDirectoryPastThePathLimit) {
  ONLY_ON_WINDOWS("long paths");
  // 258 characters, the deepest Wine starts a process in: the new name's
  // full path passes 260.
  fs::path deep = dir;
  while (windows_path(deep).size() + 11 < 258) {
    deep /= "d123456789";
  }
  deep /= std::string(258 - windows_path(deep).size() - 1, 'e');
  ASSERT_EQ(windows_path(deep).size(), 258u);
  fs::create_directories(deep);
  std::ofstream(deep / "PIC.DAT", std::ios::binary) << GIF;
  const Outcome dry = run_words(exact_command_line(u"queltrix (+N) PIC.DAT", windows_path(deep)));
  EXPECT_EQ(dry.status, 0) << dry.out;
  const Outcome real = run_words(exact_command_line(u"queltrix PIC.DAT", windows_path(deep)));
  EXPECT_EQ(real.out, BANNER + report_line("PIC.DAT changed to PIC.GIF"));
  EXPECT_EQ(real.status, 0);
  EXPECT_TRUE(fs::exists(deep / "PIC.GIF"));
}

// A Windows process that holds a file open for writing until released: it
// says "held" once the file is open, and ends when its input closes.
class HeldOpen {
 public:
  using Spawn = std::function<pid_t(std::vector<std::string>, int, int)>;
  HeldOpen(const Spawn& spawn, const std::string& name) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
      return;
    }
    std::vector<std::string> words = launcher_words();
    words.push_back(helper_program("hold_open"));
    words.push_back(name);
    pid_ = spawn(words, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    said_ = out[0];
    char said[5] = {};
    holds = ::read(said_, said, 4) == 4 && std::string_view(said) == "held";
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  ~HeldOpen() { release(); }
  // Ends the holder; its exit status.
  int release() {
    if (pid_ <= 0) {
      return -1;
    }
    ::close(input_);
    ::close(said_);
    int raw = 0;
    ::waitpid(pid_, &raw, 0);
    pid_ = 0;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  bool holds = false;

 private:
  pid_t pid_ = 0;
  int input_ = -1;
  int said_ = -1;
};

TEST_F(EndToEnd, WindowsFileOpenForWritingIsASharingViolation) {
  ONLY_ON_WINDOWS("Windows sharing modes");
  write_file("HELD.DAT", GIF);
  HeldOpen holder([this](auto words, int in, int out) { return spawn_words(words, in, out); },
                  "HELD.DAT");
  ASSERT_TRUE(holder.holds);
  const Outcome o = run({"HELD.DAT"});
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(o.out, error_line("065"));
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"HELD.DAT", GIF}}));
}

// Past its first 16 names a batch reads ahead on threads of its own, each
// opening a full path rather than the name in the directory the batch is in:
// device names, a file another process holds open for writing and names of
// a subdirectory end as they do read in order.
TEST_F(BatchRun, WindowsNamesReadAheadEndAsInOrder) {
  ONLY_ON_WINDOWS("Windows devices and sharing");
  std::string list;
  std::vector<std::string> expected;
  std::map<std::string, std::string> after;
  const auto renamed = [&](const std::string& directory, const std::string& stem) {
    write_file(directory + stem + ".DAT", GIF);
    list += (directory.empty() ? "" : "SUB\\") + stem + ".DAT\r\n";
    const std::string shown_directory = directory.empty() ? "" : "SUB\\";
    expected.push_back(shown_directory + stem + ".DAT changed to " + shown_directory + stem +
                       ".GIF");
    after[directory + stem + ".GIF"] = GIF;
  };
  for (int i = 0; i < 20; ++i) {
    renamed("", "F" + std::to_string(10 + i));
  }
  write_file("HELD.DAT", GIF);
  after["HELD.DAT"] = GIF;
  // As single runs end: a name the rules take for a device is refused as
  // one (027), a name Windows would open as a device is not opened (065).
  struct Refused {
    std::string name;
    std::string error;
  };
  const Refused refused[] = {{"NUL.TXT", "065"}, {"SUB\\COM1.DAT", "065"}, {"HELD.DAT", "065"},
                             {"con.dat", "065"}, {"SUB\\AUX", "027"},      {"COM1", "027"}};
  for (const Refused& name : refused) {
    list += name.name + "\r\n";
    expected.push_back(name.name + ": Run time error number: " + name.error);
    renamed(name.name.rfind("SUB", 0) == 0 ? "SUB/" : "", "G" + std::to_string(expected.size()));
  }
  HeldOpen holder([this](auto words, int in, int out) { return spawn_words(words, in, out); },
                  "HELD.DAT");
  ASSERT_TRUE(holder.holds);
  const Outcome o = run({"(+L)"}, list);
  EXPECT_EQ(holder.release(), 0);
  EXPECT_EQ(o.status, 32);
  const auto lines = log_lines(o);
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
  EXPECT_EQ(files(), after) << "nothing is created";
}

TEST_F(EndToEnd, WindowsDeviceNamesAreNeverOpened) {
  ONLY_ON_WINDOWS("Windows devices");
  for (const std::string name : {"COM1", "aux", "COM2:", "RDR", "KBD$", "CLOCK$"}) {
    EXPECT_EQ(run({name}).out, error_line("027")) << name;
  }
  for (const std::string name : {"NUL.TXT", "COM1.TXT", "con.dat", "LPT1.X", "COM3", "SUB\\AUX"}) {
    EXPECT_EQ(run({name}).out, error_line("065")) << name;
  }
  EXPECT_TRUE(files().empty()) << "nothing is created";
}

// The threads of a process, by their ids.
std::set<std::string> threads_of(pid_t pid) {
  std::set<std::string> threads;
  std::error_code error;
  for (const auto& entry :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    threads.insert(entry.path().filename().string());
  }
  return threads;
}

// Whether the process's main thread is blocked reading its standard input
// (Wine reads it through a descriptor of its own for the same pipe).
bool in_standard_input_read(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  const fs::path input = fs::read_symlink(proc + "/fd/0", error);
  std::ifstream syscall(proc + "/syscall");
  long number = -1;
  std::string descriptor;
  if (error || !(syscall >> number >> descriptor) || number != SYS_read) {
    return false;
  }
  const fs::path read_from =
      fs::read_symlink(proc + "/fd/" + std::to_string(std::stol(descriptor, nullptr, 16)), error);
  return !error && read_from == input;
}

bool wait_for_console_read(pid_t pid) {
  for (int tries = 0; tries < 20000; ++tries) {
    if (in_standard_input_read(pid)) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// Waits until a thread the process did not have before has started and
// ended. A thread too quick to be seen costs the wait's limit, no more.
void wait_for_a_thread_to_come_and_go(pid_t pid, const std::set<std::string>& before) {
  bool came = false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < limit) {
    const std::set<std::string> now = threads_of(pid);
    const bool new_one = std::any_of(now.begin(), now.end(), [&](const std::string& thread) {
      return !before.contains(thread);
    });
    if (new_one) {
      came = true;
    } else if (came) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

TEST_F(EndToEnd, WindowsInterruptKeyEndsTheRunAtTheNextCheckpoint) {
  ONLY_ON_WINDOWS("a console control event");
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = spawn({"CON"}, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  std::string seen;
  char buffer[256];
  while (seen.size() < BANNER.size()) {
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  // Once the program waits in its console read, Wine turns SIGINT into
  // CTRL_C_EVENT and runs the console control handler on a thread of its
  // own: the line goes in once that thread has come and gone.
  ASSERT_TRUE(wait_for_console_read(pid));
  const std::set<std::string> threads = threads_of(pid);
  ::kill(pid, SIGINT);
  wait_for_a_thread_to_come_and_go(pid, threads);
  const std::string line = "GIF89a\n";
  ASSERT_EQ(::write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ::close(in[1]);
  seen += drain(out[0]);
  ::close(out[0]);
  EXPECT_EQ(wait_for(pid), 150);
  EXPECT_EQ(seen, BANNER + "\r\n\n");
}

}  // namespace
