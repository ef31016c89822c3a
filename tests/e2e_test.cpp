// Runs the real program as a process in a scratch directory and checks the
// exact bytes it writes, its exit status and the files it leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/lines.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;
using queltrix::testing::as_done;
using queltrix::testing::lines_of;
using queltrix::testing::Padding;
using queltrix::testing::Unended;

const std::string BANNER = "QUELTRIX version 1.0 Made by the QUELTRIX team 2026\r\n";
const std::string GIF = "GIF89a" + std::string(94, '\x01');

std::vector<std::string> program_command() {
  const char* configured = std::getenv("QUELTRIX_COMMAND");
  std::istringstream words(configured ? configured : "queltrix");
  std::vector<std::string> command;
  for (std::string word; words >> word;) {
    command.push_back(word);
  }
  return command;
}

bool runs_under_a_launcher() {
  return program_command().size() > 1;
}

// The host the program under test was built for: the tests that need what
// only one host has say so and are skipped on the other.
bool windows_host() {
  return std::string_view(QUELTRIX_TEST_HOST) == "windows";
}

#define ONLY_ON_POSIX(reason)                   \
  if (windows_host()) {                         \
    GTEST_SKIP() << "POSIX only: " << (reason); \
  }
#define ONLY_ON_WINDOWS(reason)                   \
  if (!windows_host()) {                          \
    GTEST_SKIP() << "Windows only: " << (reason); \
  }

std::string error_line(const std::string& digits) {
  return BANNER + "\r\nRun time error number: " + digits;
}

std::string report_line(const std::string& text) {
  return text + std::string(79 - text.size(), ' ') + "\r\n \r\n";
}

struct Outcome {
  std::string out;
  int status = -1;  // exit status, or 1000 + signal
};

enum class Stdout { pipe, closed_pipe };

class EndToEnd : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path work;  // where the program is started: the scratch directory unless a test says

  void SetUp() override {
    // A program that ends before it has read all its input must not end the
    // test too: the test's write to that input fails instead.
    ::signal(SIGPIPE, SIG_IGN);
    std::string pattern = (fs::temp_directory_path() / "queltrix-e2e-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    work = dir;
  }
  void TearDown() override { fs::remove_all(dir); }

  void write_file(const std::string& name, const std::string& content) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every file below the scratch directory with its content.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.is_regular_file()) {
        found[fs::relative(entry.path(), dir).string()] =
            read_file(fs::relative(entry.path(), dir));
      }
    }
    return found;
  }

  // Starts the program with the given arguments.
  pid_t spawn(const std::vector<std::string>& args, int stdin_fd, int stdout_fd) {
    std::vector<std::string> words = program_command();
    words.insert(words.end(), args.begin(), args.end());
    return spawn_words(words, stdin_fd, stdout_fd);
  }

  // Starts any command in the scratch directory.
  pid_t spawn_words(std::vector<std::string> words, int stdin_fd, int stdout_fd,
                    int stderr_fd = -1) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The program starts as a shell starts it, where a write to a closed
      // pipe ends the process unless the program itself ignores the signal.
      ::signal(SIGPIPE, SIG_DFL);
      ::dup2(stdin_fd, 0);
      ::dup2(stdout_fd, 1);
      if (stderr_fd >= 0) {
        ::dup2(stderr_fd, 2);
      }
      for (int fd = 3; fd < 1024; ++fd) {  // no other pipe end stays open in the child
        ::close(fd);
      }
      if (::chdir(work.c_str()) != 0) {
        ::_exit(127);
      }
      std::vector<char*> argv;
      for (std::string& word : words) {
        argv.push_back(word.data());
      }
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  }

  static int wait_for(pid_t pid) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
  }

  static std::string drain(int fd) {
    std::string out;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
  }

  Outcome run(const std::vector<std::string>& args, const std::string& input = "",
              Stdout mode = Stdout::pipe) {
    std::vector<std::string> words = program_command();
    words.insert(words.end(), args.begin(), args.end());
    return run_words(words, input, mode);
  }

  Outcome run_words(const std::vector<std::string>& words, const std::string& input = "",
                    Stdout mode = Stdout::pipe) {
    int in[2], out[2];
    EXPECT_EQ(::pipe(in), 0);
    EXPECT_EQ(::pipe(out), 0);
    if (mode == Stdout::closed_pipe) {
      ::close(out[0]);
    }
    const pid_t pid = spawn_words(words, in[0], out[1]);
    ::close(in[0]);
    ::close(out[1]);
    [[maybe_unused]] const ssize_t sent = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    Outcome outcome;
    if (mode == Stdout::pipe) {
      outcome.out = drain(out[0]);
      ::close(out[0]);
    }
    outcome.status = wait_for(pid);
    return outcome;
  }
};

TEST_F(EndToEnd, NoArgumentGivesBannerThenError004) {
  const Outcome o = run({});
  EXPECT_EQ(o.out, error_line("004"));
  EXPECT_EQ(o.status, 32);
}

TEST_F(EndToEnd, GifIsRenamedAndReported) {
  write_file("FOO.BAR", GIF);
  const Outcome o = run({"FOO.BAR"});
  EXPECT_EQ(o.out, BANNER + report_line("FOO.BAR changed to FOO.GIF"));
  EXPECT_EQ(o.out.size(), 137u);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FOO.GIF", GIF}}));
}

TEST_F(EndToEnd, StdoutRedirectedToAFileHoldsExactly137Bytes) {
  write_file("FOO.BAR", GIF);
  const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = ::open("/dev/null", O_RDONLY);
  const int status = wait_for(spawn({"FOO.BAR"}, in, out));
  ::close(out);
  ::close(in);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("out.txt"), BANNER + report_line("FOO.BAR changed to FOO.GIF"));
}

TEST_F(EndToEnd, RenameStillHappensWhenTheReaderHasGone) {
  write_file("FOO.BAR", GIF);
  const Outcome o = run({"FOO.BAR"}, "", Stdout::closed_pipe);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FOO.GIF", GIF}}));
}

TEST_F(EndToEnd, EachTypeGetsItsExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"PK\x03\x04", "ZIP"},
      {"GIF87a", "GIF"},
      {"\xff\xd8\xff\xe0\x00\x10JFIF"s, "JPG"},
      {"MZ", "EXE"},
      {"RIFF\x10\x00\x00\x00"
       "AVI "s,
       "AVI"},
      {"BM", "BMP"},
      {"RIFF\x10\x00\x00\x00WAVE"s, "WAV"},
      {"MThd", "MID"},
  };
  int number = 0;
  for (const auto& [start, extension] : cases) {
    const std::string name = "FILE000" + std::to_string(++number);
    const std::string content = start + std::string(200 - start.size(), '\0');
    write_file(name + ".CHK", content);
    const Outcome o = run({name + ".CHK"});
    EXPECT_EQ(o.out, BANNER + report_line(name + ".CHK changed to " + name + "." + extension));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(read_file(name + "." + extension), content);
  }
  EXPECT_EQ(files().size(), 8u);
}

TEST_F(EndToEnd, ExistingTargetIsNeverReplaced) {
  write_file("FOO.BAR", GIF);
  write_file("FOO.GIF", "an older picture");
  const Outcome o = run({"FOO.BAR"});
  EXPECT_EQ(o.out, BANNER);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FOO.BAR", GIF},
                                                         {"FOO.GIF", "an older picture"}}));
}

TEST_F(EndToEnd, FileThatAlreadyHasItsNameIsLeftAlone) {
  write_file("PICTURE.GIF", GIF);
  const Outcome o = run({"PICTURE.GIF"});
  EXPECT_EQ(o.out, BANNER);
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(read_file("PICTURE.GIF"), GIF);
}

TEST_F(EndToEnd, QuietEndings) {
  write_file("TEXT.TXT", std::string(300, 't'));
  write_file("EMPTY", "");
  for (const std::string name : {"TEXT.TXT", "EMPTY", "NUL", "nul:"}) {
    const Outcome o = run({name});
    EXPECT_EQ(o.out, BANNER) << name;
    EXPECT_EQ(o.status, 1) << name;
  }
  EXPECT_EQ(files().size(), 2u);
}

TEST_F(EndToEnd, RunErrors) {
  write_file("ONE", "G");
  write_file("SEVENTY9", std::string(79, 'G'));
  write_file("SUB/X", "");
  const std::pair<std::string, std::string> cases[] = {
      {"ONE", "018"},     {"SEVENTY9", "018"}, {"MISSING.DAT", "013"}, {"NODIR/X.DAT", "009"},
      {"SUB/X/Y", "009"}, {"SUB", "065"},      {"X.Y.Z", "004"},       {"PRN", "137"},
      {"lpt1:", "137"},   {":CO", "137"},      {"Q:FOO.BAR", "009"},   {"C:\\", "065"},
  };
  for (const auto& [name, digits] : cases) {
    const Outcome o = run({name});
    EXPECT_EQ(o.out, error_line(digits)) << name;
    EXPECT_EQ(o.status, 32) << name;
  }
  EXPECT_EQ(read_file("SEVENTY9"), std::string(79, 'G'));
}

TEST_F(EndToEnd, FilesThatAreNotRegularFiles) {
  ONLY_ON_POSIX("FIFOs, sockets and device nodes");
  ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0644), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "SOCKET").string();
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const std::pair<std::string, std::string> cases[] = {
      {"FIFO", "065"},
      {"SOCKET", "065"},
      {"/dev/null", "065"},
      {"A:FOO.BAR", "009"},
  };
  for (const auto& [name, digits] : cases) {
    const Outcome o = run({name});
    EXPECT_EQ(o.out, error_line(digits)) << name;
    EXPECT_EQ(o.status, 32) << name;
  }
  ::close(listener);
}

TEST_F(EndToEnd, DeviceNodeWithoutADriverIsNotAFile) {
  ONLY_ON_POSIX("device nodes");
  // Major 240 is for local use: no driver serves it, and the open says so.
  if (::mknod((dir / "NODRIVER").c_str(), S_IFCHR | 0600, makedev(240, 0)) != 0) {
    GTEST_SKIP() << "cannot make a device node here";
  }
  EXPECT_EQ(run({"NODRIVER"}).out, error_line("065"));
}

TEST_F(EndToEnd, LettersAreMatchedAsTyped) {
  ONLY_ON_POSIX("names have case");
  write_file("foo.dat", GIF);
  const Outcome upper = run({"FOO.DAT"});
  EXPECT_EQ(upper.out, error_line("013"));
  const Outcome typed = run({"foo.dat"});
  EXPECT_EQ(typed.out, BANNER + report_line("foo.dat changed to foo.GIF"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"foo.GIF", GIF}}));
}

TEST_F(EndToEnd, DriveCIsThisFileSystem) {
  ONLY_ON_POSIX("drive C is the one file system");
  write_file("SUB/PIC.DAT", GIF);
  const Outcome o = run({"c:SUB\\PIC.DAT"});
  EXPECT_EQ(o.out, BANNER + report_line("c:SUB\\PIC.DAT changed to c:SUB\\PIC.GIF"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"SUB/PIC.GIF", GIF}}));
}

TEST_F(EndToEnd, SerialDeviceNameNeverTouchesAFileOfThatName) {
  ONLY_ON_POSIX("Windows has no file of such a name");
  write_file("COM1", "a user's file");
  write_file("aux", "another");
  for (const std::string name : {"COM1", "aux"}) {
    EXPECT_EQ(run({name}).out, error_line("027"));
  }
  EXPECT_EQ(read_file("COM1"), "a user's file");
  EXPECT_EQ(read_file("aux"), "another");
}

TEST_F(EndToEnd, ConsoleReadsALineOfStandardInput) {
  if (!windows_host()) {
    write_file("CON", GIF);  // a file of that name is never touched
  }
  const Outcome o = run({"CON"}, "GIF89a\r\n");
  EXPECT_EQ(o.out, BANNER + "\r\n\n");
  EXPECT_EQ(o.status, 2) << "a device has no file to rename";
  if (!windows_host()) {
    EXPECT_EQ(files(), (std::map<std::string, std::string>{{"CON", GIF}}));
  }
}

TEST_F(EndToEnd, LockedFileIsASharingViolation) {
  ONLY_ON_POSIX("a lock held by a POSIX process");
  write_file("LOCKED.DAT", GIF);
  const int fd = ::open((dir / "LOCKED.DAT").c_str(), O_RDWR);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);
  const Outcome o = run({"LOCKED.DAT"});
  ::close(fd);
  EXPECT_EQ(o.out, error_line("065"));
  EXPECT_EQ(read_file("LOCKED.DAT"), GIF);
}

// The open takes more of the name than the rename's 16 characters: where
// the 16 name another file, neither file is touched.
TEST_F(EndToEnd, RenameActsOnlyOnTheFileThatWasRead) {
  struct Case {
    const char* argument;
    const char* read;  // the file the open reads
    const char* cut;   // the file the first 16 characters name
    bool posix_only;   // a pass-through name is the host's own
  };
  for (const Case& c :
       {Case{"SUBDIR\\PICTUR.DAT", "SUBDIR/PICTUR.DAT", "SUBDIR/PICTUR.DA", false},
        Case{"PI:ABCDEFGHIJKLMNOP", "PI:ABCDEFGHIJKLMNOP", "PI:ABCDEFGHIJKLM", true}}) {
    if (c.posix_only && windows_host()) {
      continue;
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_file(c.read, GIF);
    write_file(c.cut, "another file");
    const Outcome o = run({c.argument});
    EXPECT_EQ(o.out, BANNER) << c.argument;
    EXPECT_EQ(o.status, 2) << c.argument;
    EXPECT_EQ(files(),
              (std::map<std::string, std::string>{{c.read, GIF}, {c.cut, "another file"}}));
  }
}

TEST_F(EndToEnd, RenamedFileStaysInItsDirectory) {
  write_file("DIR/FILE.DAT", GIF);
  const Outcome o = run({"DIR/FILE.DAT"});
  EXPECT_EQ(o.out, BANNER + report_line("DIR/FILE.DAT changed to DIR/FILE.GIF"));
  write_file("WORK/x", "");
  write_file("UP.DAT", GIF);
  work = dir / "WORK";  // run from a subdirectory, naming a file of its parent
  const Outcome up = run({"..\\UP.DAT"});
  work = dir;
  EXPECT_EQ(up.out, BANNER + report_line("..\\UP.DAT changed to ..\\UP.GIF"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{
                         {"DIR/FILE.GIF", GIF}, {"UP.GIF", GIF}, {"WORK/x", ""}}));
}

TEST_F(EndToEnd, ALinkGivenAsTheFileIsRenamedAndItsTargetStays) {
  ONLY_ON_POSIX("a symbolic link the test can make");
  write_file("OTHER/real.bin", GIF);
  write_file("LINKS/x", "");
  fs::create_symlink("../OTHER/real.bin", dir / "LINKS/X.DAT");
  work = dir / "LINKS";
  const Outcome o = run({"X.DAT"});
  work = dir;
  EXPECT_EQ(o.out, BANNER + report_line("X.DAT changed to X.GIF"));
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "LINKS/X.GIF"));
  EXPECT_EQ(fs::read_symlink(dir / "LINKS/X.GIF"), "../OTHER/real.bin");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "LINKS/X.DAT")));
  EXPECT_EQ(read_file("OTHER/real.bin"), GIF);
}

// ---- option settings --------------------------------------------------------

TEST_F(EndToEnd, DryRunChangesNothing) {
  write_file("FOO.BAR", GIF);
  write_file("TAKEN.DAT", GIF);
  write_file("TAKEN.GIF", "older");
  const auto before = files();
  const Outcome would = run({"(+N)", "FOO.BAR"});
  EXPECT_EQ(would.out, BANNER + report_line("FOO.BAR would change to FOO.GIF"));
  EXPECT_EQ(would.status, 0);
  const Outcome refused = run({"(+N)", "TAKEN.DAT"});
  const std::string line = "TAKEN.DAT would not change: TAKEN.GIF exists";
  EXPECT_EQ(refused.out, BANNER + line + std::string(79 - line.size(), ' ') + "\r\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(files(), before);
}

TEST_F(EndToEnd, WhyLinesBeforeTheReport) {
  const std::string wav = "RIFF\x24\x01\x00\x00WAVEfmt "s + std::string(284, '\0');
  write_file("SOUND.DAT", wav);
  const Outcome o = run({"(+W)", "SOUND.DAT"});
  EXPECT_EQ(o.out, BANNER + "Why: WAV, bytes 9-12 hold 57 41 56 45\r\n" +
                       "Size: complete, 300 bytes as the header declares\r\n" +
                       report_line("SOUND.DAT changed to SOUND.WAV"));
  EXPECT_EQ(o.status, 0);
  write_file("NOTES.TXT", std::string(100, 'n'));
  EXPECT_EQ(
      run({"(+W+X)", "NOTES.TXT"}).out,
      BANNER +
          "Why: no signature matches; bytes 1-12 hold 6E 6E 6E 6E 6E 6E 6E 6E 6E 6E 6E 6E\r\n");
  // Without X the line points to the extended table.
  const std::string hinted = run({"(+W)", "NOTES.TXT"}).out;
  const std::string start = "Why: no signature matches; bytes 1-3 hold 6E 6E 6E; (+X) tries ";
  EXPECT_EQ(hinted.substr(0, BANNER.size() + start.size()), BANNER + start);
  EXPECT_EQ(hinted.substr(hinted.size() - 15), " more formats\r\n");
}

TEST_F(EndToEnd, ExtendedTableInEveryCombination) {
  const std::string gz = "\x1F\x8B\x08"s + std::string(200, '\0');
  write_file("FILE0001.CHK", gz);
  const Outcome plain = run({"FILE0001.CHK"});
  EXPECT_EQ(plain.out, BANNER);
  EXPECT_EQ(plain.status, 1);
  const Outcome all = run({"(+N+W+X)", "FILE0001.CHK"});
  EXPECT_EQ(all.out, BANNER + "Why: GZ, bytes 1-3 hold 1F 8B 08\r\n" +
                         report_line("FILE0001.CHK would change to FILE0001.GZ"));
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FILE0001.CHK", gz}}));
  const Outcome grouped = run({"(+X)", "(+W)", "FILE0001.CHK"});
  EXPECT_EQ(grouped.out, BANNER + "Why: GZ, bytes 1-3 hold 1F 8B 08\r\n" +
                             report_line("FILE0001.CHK changed to FILE0001.GZ"));
  EXPECT_EQ(grouped.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FILE0001.GZ", gz}}));
}

TEST_F(EndToEnd, ExtendedTableRefinesAContainerAndTheDefaultRunKeepsTheEights) {
  // A stored first member "mimetype" of 39 bytes, then the next header.
  const std::string odt = "PK\x03\x04\x0A\x00\x00\x00\x00\x00"s + std::string(8, '\0') +
                          "\x27\x00\x00\x00\x27\x00\x00\x00"s +
                          "\x08\x00\x00\x00mimetypeapplication/vnd.oasis.opendocument.textPK"s +
                          std::string(100, 'd');
  write_file("LETTER.CHK", odt);
  write_file("COPY.CHK", odt);
  const Outcome plain = run({"LETTER.CHK"});
  EXPECT_EQ(plain.out, BANNER + report_line("LETTER.CHK changed to LETTER.ZIP"));
  const Outcome refined = run({"(+W+X)", "COPY.CHK"});
  EXPECT_EQ(refined.out,
            BANNER +
                "Why: ZIP, bytes 1-2 hold 50 4B; first member mimetype: OpenDocument text\r\n" +
                "Size: the first member is whole, it ends at 77 of 179 bytes\r\n" +
                report_line("COPY.CHK changed to COPY.ODT"));
  EXPECT_EQ(refined.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"LETTER.ZIP", odt}, {"COPY.ODT", odt}}));
}

// Office documents made by a real office suite: under X the one more read of
// the directory names the application; a fragment whose directory is not in
// the file gets no verdict; without X nothing changes.
TEST_F(EndToEnd, ExtendedTableReadsACompoundDocumentsDirectory) {
  std::ifstream in(QUELTRIX_FIXTURES "/doc.bin", std::ios::binary);
  const std::string doc{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(doc.size(), 4096u);
  write_file("REPORT.CHK", doc);
  write_file("PART.CHK", doc.substr(0, 4096));
  const Outcome plain = run({"(+W)", "REPORT.CHK"});
  EXPECT_EQ(plain.out.substr(BANNER.size(), 42), "Why: no signature matches; bytes 1-3 hold ");
  EXPECT_EQ(plain.status, 1);
  const Outcome told = run({"(+W+X)", "REPORT.CHK"});
  EXPECT_EQ(told.out, BANNER +
                          "Why: compound document, bytes 1-8 hold D0 CF 11 E0 ...; root class id: "
                          "Word's\r\n" +
                          report_line("REPORT.CHK changed to REPORT.DOC"));
  EXPECT_EQ(told.status, 0);
  const Outcome fragment = run({"(+W+X)", "PART.CHK"});
  EXPECT_EQ(fragment.out,
            BANNER +
                "Why: no signature matches; bytes 1-12 hold D0 CF 11 E0 A1 B1 1A E1 00 00 "
                "00 00\r\n");
  EXPECT_EQ(fragment.status, 1);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"REPORT.DOC", doc},
                                                         {"PART.CHK", doc.substr(0, 4096)}}));
}

// ---- Windows under Wine ----------------------------------------------------

// The launcher words in front of the program (Wine), and the program itself.
std::vector<std::string> launcher_words() {
  std::vector<std::string> words = program_command();
  words.pop_back();
  return words;
}

std::string windows_path(const fs::path& path) {
  std::string text = "Z:" + fs::absolute(path).string();  // Wine's drive Z is the root
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

std::string helper_program(const std::string& name) {
  return windows_path(fs::path(QUELTRIX_WINDOWS_HELPERS) / (name + ".exe"));
}

// Starts the program with exactly this command line, which Wine cannot build
// from words: it quotes a word with a blank and joins words with one blank.
std::vector<std::string> exact_command_line(const std::u16string& line,
                                            const std::string& directory = {}) {
  std::vector<std::string> words = launcher_words();
  words.push_back(helper_program("launch"));
  words.push_back(windows_path(program_command().back()));
  std::string hex;
  for (const char16_t unit : line) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(unit));
    hex += digits;
  }
  words.push_back(hex);
  if (!directory.empty()) {
    words.push_back(directory);
  }
  return words;
}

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

TEST_F(EndToEnd, WindowsFileOpenForWritingIsASharingViolation) {
  ONLY_ON_WINDOWS("Windows sharing modes");
  write_file("HELD.DAT", GIF);
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  std::vector<std::string> words = launcher_words();
  words.push_back(helper_program("hold_open"));
  words.push_back("HELD.DAT");
  const pid_t holder = spawn_words(words, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  char said[5] = {};
  ASSERT_EQ(::read(out[0], said, 4), 4);
  ASSERT_STREQ(said, "held");
  const Outcome o = run({"HELD.DAT"});
  ::close(in[1]);
  ::close(out[0]);
  EXPECT_EQ(wait_for(holder), 0);
  EXPECT_EQ(o.out, error_line("065"));
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"HELD.DAT", GIF}}));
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

// Starts the program with its banner write held up by a full pipe, so that
// something can be done to the running process before it opens the file.
class HeldAtTheBanner : public EndToEnd {
 protected:
  int out[2] = {-1, -1};
  pid_t pid = -1;

  void start(const std::vector<std::string>& args) {
    ASSERT_EQ(::pipe2(out, O_NONBLOCK), 0);
    const std::string filler(4096, 'f');
    while (::write(out[1], filler.data(), filler.size()) > 0) {
    }
    ::fcntl(out[1], F_SETFL, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    pid = spawn(args, in, out[1]);
    ::close(in);
    ::close(out[1]);
    wait_until_blocked_in_write();
  }

  void wait_until_blocked_in_write() const {
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    for (int tries = 0; tries < 5000; ++tries) {
      std::ifstream in(path);
      long number = -1;
      if (in >> number && number == SYS_write) {
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "the program never reached its banner write";
  }

  // Lets the banner through and returns all the program wrote after the filler.
  Outcome finish() {
    ::fcntl(out[0], F_SETFL, 0);
    std::string all = drain(out[0]);
    ::close(out[0]);
    Outcome o;
    o.status = wait_for(pid);
    const auto banner = all.find("QUELTRIX");
    o.out = banner == std::string::npos ? "" : all.substr(banner);
    return o;
  }

  void limit_open_files(rlim_t soft, rlim_t hard) const {
    const struct rlimit limit { soft, hard };
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);
  }
};

TEST_F(HeldAtTheBanner, InterruptKeyEndsTheRunAfterTheBannerLine) {
  ONLY_ON_POSIX("SIGINT");
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the signal would reach the launcher";
  }
  write_file("FOO.BAR", GIF);
  start({"FOO.BAR"});
  ::kill(pid, SIGINT);
  const Outcome o = finish();
  EXPECT_EQ(o.status, 150);
  EXPECT_EQ(o.out, BANNER);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FOO.BAR", GIF}}));
}

TEST_F(HeldAtTheBanner, TooManyOpenFilesRaisesTheLimitAndGoesOn) {
  ONLY_ON_POSIX("prlimit");
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the limit would be set on the launcher";
  }
  write_file("FOO.BAR", GIF);
  start({"FOO.BAR"});
  limit_open_files(3, 1024);  // standard input, output and error already use them all
  const Outcome o = finish();
  EXPECT_EQ(o.out, BANNER + report_line("FOO.BAR changed to FOO.GIF"));
  EXPECT_EQ(o.status, 0);
}

TEST_F(HeldAtTheBanner, NoRoomForAnotherFileIsError014) {
  ONLY_ON_POSIX("prlimit");
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the limit would be set on the launcher";
  }
  write_file("FOO.BAR", GIF);
  start({"FOO.BAR"});
  limit_open_files(3, 3);
  const Outcome o = finish();
  EXPECT_EQ(o.out, error_line("014").substr(0));
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(read_file("FOO.BAR"), GIF);
}

// ---- Many files in one run: the batch and the undo ----

std::string shown(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  return name;
}

// Every regular file below a directory with its content, and the names of
// what else is there.
std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_regular_file() && !entry.is_symlink()) {
      std::ifstream in(entry.path(), std::ios::binary);
      found[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else if (!entry.is_directory()) {
      found[name] = "(not a file)";
    }
  }
  return found;
}

class Batch : public EndToEnd {
 protected:
  // A tree of a few hundred files in nested, dotted directories: each of the
  // eight, an extended format, no match, empty, short, collisions of two files
  // onto one new name, files that already bear their extension; on POSIX also
  // names with bytes 80-FF and control characters, a FIFO and a directory.
  // Returns the list of names, in the order a batch takes them.
  std::vector<std::string> make_tree(const fs::path& root) {
    const std::vector<std::string> kinds = {"PK\x03\x04",
                                            "GIF89a",
                                            "\xFF\xD8\xFF\xE0\x00\x10JFIF",
                                            "MZ\x90",
                                            "RIFF\x10\0\0\0AVI ",
                                            "BM6",
                                            "RIFF\x10\0\0\0WAVEfmt",
                                            "MThd\0\0\0\x06",
                                            "\x1F\x8B\x08",
                                            "plain text ",
                                            "",
                                            "short"};
    const std::vector<std::string> dirs = {"", "FOUND.000/", "FOUND.000/SUB.1/", "rec/"};
    std::vector<std::string> names;
    auto put = [&](const std::string& name, const std::string& start) {
      const std::string content =
          start.empty() || start == "short" ? start : start + std::string(120, 'x') + "#" + name;
      fs::create_directories((root / name).parent_path());
      std::ofstream(root / name, std::ios::binary) << content;
      names.push_back(name);
    };
    int n = 0;
    for (const std::string& d : dirs) {
      for (int i = 0; i < 60; ++i, ++n) {
        char file[32];
        std::snprintf(file, sizeof file, "FILE%04d.CHK", n);
        put(d + file, kinds[static_cast<std::size_t>(i) % kinds.size()]);
      }
      for (int i = 0; i < 4; ++i) {
        put(d + "COL" + std::to_string(i) + ".BIN", "GIF87a");
        put(d + "COL" + std::to_string(i) + ".DAT", "GIF87a");
        put(d + "HAS" + std::to_string(i) + ".GIF", "GIF89a");
      }
    }
    put("FOUND.000/LONGNAMEX.DAT", "GIF89a");  // its base is too long for the name rules
    if (!windows_host()) {
      put("caf\xE9.DAT", "GIF89a");
      put("d\xE9r/FILE.DAT", "GIF89a");
      put("tab\tx.DAT", "GIF89a");
      ::mkfifo((root / "PIPE.DAT").c_str(), 0644);
      names.push_back("PIPE.DAT");
      fs::create_directories(root / "ADIR.DAT");
      names.push_back("ADIR.DAT");
    }
    names.push_back("NOSUCH.DAT");
    names.push_back("NODIR/FILE.DAT");
    return names;
  }

  static bool write_all(int fd, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (put <= 0) {
        return false;
      }
      done += static_cast<std::size_t>(put);
    }
    return true;
  }

  // How many whole lines of a log account for a listed name (they start with
  // the name; the banner and the summary do not).
  static std::size_t lines_for_names(const std::string& log) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < log.size();) {
      const std::size_t end = log.find("\r\n", at);
      if (end == std::string::npos) {
        break;
      }
      count += log[at] == 'F' ? 1 : 0;
      at = end + 2;
    }
    return count;
  }

  static std::string list_of(const std::vector<std::string>& names, bool with_backslashes) {
    std::string list;
    for (const std::string& name : names) {
      std::string listed = name;
      if (with_backslashes) {
        std::replace(listed.begin(), listed.end(), '/', '\\');
      }
      list += listed + (list.size() % 3 == 0 ? "\r\n" : "\n");
    }
    return list;
  }

  Outcome run_in(const fs::path& where, const std::vector<std::string>& args,
                 const std::string& input = "") {
    work = where;
    Outcome o = run(args, input);
    work = dir;
    return o;
  }

  // What a single run started in the name's own directory does, as the line
  // a batch writes for that name: the reason of a refusal is left out.
  std::string single_run_line(const fs::path& root, const std::string& name) {
    const auto slash = name.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string own = name.substr(directory.size());
    if (!fs::is_directory(root / directory)) {
      return shown(name) + ": Run time error number: 009";  // as a path that is not found
    }
    const Outcome o = run_in(root / directory, {own});
    switch (o.status) {
      case 0: {
        const std::string report = o.out.substr(BANNER.size());
        const std::string line = lines_of(report, Padding::dropped, Unended::dropped).at(0);
        return directory + line.substr(0, line.find(" changed to ") + 12) + directory +
               line.substr(line.find(" changed to ") + 12);
      }
      case 1:
        return shown(name) + " not recognised";
      case 2:
        return shown(name) + " not changed:";
      case 32:
        return shown(name) + ": Run time error number: " + o.out.substr(o.out.size() - 3);
      default:
        return "status " + std::to_string(o.status);
    }
  }
};

TEST_F(Batch, DoesWhatSingleRunsDoAndTheUndoRestoresTheTree) {
  const std::vector<std::string> names = make_tree(dir / "batch");
  make_tree(dir / "single");
  make_tree(dir / "start");
  const auto start = tree_of(dir / "start");

  const Outcome batch = run_in(dir / "batch", {"(+L)"}, list_of(names, false));
  EXPECT_EQ(batch.status, 32);  // the tree holds names that end in run errors
  const std::vector<std::string> lines = lines_of(batch.out, Padding::dropped, Unended::dropped);
  ASSERT_EQ(lines.size(), names.size() + 2);
  EXPECT_EQ(lines.front() + "\r\n", BANNER);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string expected = single_run_line(dir / "single", names[i]);
    EXPECT_EQ(lines[i + 1].substr(0, expected.size()), expected) << names[i];
  }
  EXPECT_EQ(lines.back().rfind("Names: " + std::to_string(names.size()) + ", renamed: ", 0), 0u);
  EXPECT_TRUE(tree_of(dir / "batch") == tree_of(dir / "single"));

  // The log undoes the batch: every file back under its old name.
  std::ofstream(dir / "batch.log", std::ios::binary) << batch.out;
  const Outcome undo = run_in(dir / "batch", {"(+U)", (dir / "batch.log").string()});
  EXPECT_EQ(undo.status, 0) << undo.out;
  EXPECT_TRUE(tree_of(dir / "batch") == start);
}

TEST_F(Batch, DryRunPredictsTheBatchLineForLine) {
  const std::vector<std::string> names = make_tree(dir / "tree");
  const std::string list = list_of(names, windows_host());
  const Outcome dry = run_in(dir / "tree", {"(+L+N)"}, list);
  const auto before = tree_of(dir / "tree");
  const Outcome real = run_in(dir / "tree", {"(+L)"}, list);
  EXPECT_EQ(dry.status, real.status);
  const std::string predicted = as_done(dry.out);
  // The dry run's summary is longer and may take two lines: compare it joined.
  const auto joined = [](std::vector<std::string> lines) {
    const auto summary = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("Names:", 0) == 0;
    });
    if (summary != lines.end()) {
      for (auto next = summary + 1; next != lines.end(); ++next) {
        *summary += " " + *next;
      }
      lines.erase(summary + 1, lines.end());
    }
    return lines;
  };
  const auto predicted_lines = joined(lines_of(predicted, Padding::dropped, Unended::dropped));
  const auto real_lines = joined(lines_of(real.out, Padding::dropped, Unended::dropped));
  ASSERT_EQ(predicted_lines.size(), real_lines.size());
  for (std::size_t i = 0; i < real_lines.size(); ++i) {
    EXPECT_EQ(predicted_lines[i], real_lines[i]) << "line " << i;
  }
  EXPECT_TRUE(before != tree_of(dir / "tree"));
}

TEST_F(Batch, KilledAtRandomMomentsLosesNothingAndItsLogUndoesWhatItDid) {
  ONLY_ON_POSIX("SIGKILL of the program itself");
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the signal would reach the launcher";
  }
  // The list comes through a pipe: the first part of it is written, the log is
  // let to account for it, then the rest follows and the kill lands a random
  // moment later. So every kill falls inside a batch that still has at least
  // a hundred names to go, however loaded the machine is.
  std::srand(12345);
  int cut_short = 0;
  for (int round = 1; round <= 100; ++round) {
    const fs::path root = dir / ("round" + std::to_string(round));
    std::vector<std::string> names;
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 300; ++i) {
      const std::string name = "F" + std::to_string(i) + ".DAT";
      const std::string content = (i % 3 == 0   ? "PK"
                                   : i % 3 == 1 ? "GIF89a"
                                                : "text") +
                                  std::string(100, '.') + std::to_string(i);
      fs::create_directories(root);
      std::ofstream(root / name, std::ios::binary) << content;
      names.push_back(name);
      contents[name] = content;
    }
    const std::size_t first_part = static_cast<std::size_t>(std::rand() % 200);
    const std::string list = list_of(names, false);
    std::size_t split = 0;
    for (std::size_t n = 0; n < first_part; ++n) {
      split = list.find('\n', split) + 1;
    }
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    const int log = ::open((root / "log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    work = root;
    const pid_t pid = spawn({"(+L)"}, pipe_ends[0], log);
    work = dir;
    ::close(pipe_ends[0]);
    ::close(log);
    ASSERT_TRUE(write_all(pipe_ends[1], list.substr(0, split)));
    const auto given_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (lines_for_names(read_file((root / "log").string())) < first_part &&
           std::chrono::steady_clock::now() < given_up) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(write_all(pipe_ends[1], list.substr(split)));
    ::close(pipe_ends[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 2000));
    ::kill(pid, SIGKILL);
    wait_for(pid);

    // Every file under exactly one name, with its bytes.
    auto tree = tree_of(root);
    tree.erase("list");
    const std::string written = tree["log"];
    tree.erase("log");
    std::multiset<std::string> before, after;
    for (const auto& [name, content] : contents)
      before.insert(content);
    for (const auto& [name, content] : tree)
      after.insert(content);
    ASSERT_EQ(before, after) << "round " << round;
    // Every logged rename is real.
    const auto lines = lines_of(written, Padding::dropped, Unended::dropped);
    if (!lines.empty() && lines.back().rfind("Names:", 0) != 0) {
      ++cut_short;
    }
    std::vector<std::pair<std::string, std::string>> logged;
    for (const std::string& line : lines) {
      const auto at = line.find(" changed to ");
      if (at != std::string::npos) {
        logged.emplace_back(line.substr(0, at), line.substr(at + 12));
        ASSERT_EQ(tree[logged.back().second], contents[logged.back().first]) << line;
      }
    }
    // The log undoes every rename it records.
    const Outcome undo = run_in(root, {"(+U)", "log"});
    EXPECT_EQ(undo.status, 0) << undo.out;
    for (const auto& [old_name, new_name] : logged) {
      EXPECT_EQ(read_file((root / old_name).string().substr(dir.string().size() + 1)),
                contents[old_name]);
    }
    fs::remove_all(root);
  }
  std::cout << cut_short << " of 100 kills landed inside the batch\n";
  EXPECT_GT(cut_short, 50);
}

TEST_F(Batch, InterruptWhileTheListIsAwaitedEndsTheBatchThere) {
  ONLY_ON_POSIX("SIGINT");
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the signal would reach the launcher";
  }
  std::string first, rest;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    write_file(name, GIF + std::to_string(i));
    (i < 50 ? first : rest) += name + "\n";
  }
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const pid_t pid = spawn({"(+L)"}, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  ASSERT_EQ(::write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  // The program has done the first half and waits for more of its list.
  std::string seen;
  char buffer[4096];
  while (std::count(seen.begin(), seen.end(), '\n') < 51) {
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  // The interrupt ends the wait: the batch ends there, with its summary,
  // though the pipe is still open and the rest never comes.
  ::kill(pid, SIGINT);
  seen += drain(out[0]);
  ::close(out[0]);
  EXPECT_EQ(wait_for(pid), 150);
  ::close(in[1]);
  const auto lines = lines_of(seen, Padding::dropped, Unended::dropped);
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[51], "Names: 50, renamed: 50, not recognised: 0, not changed: 0, run errors: 0,");
  EXPECT_EQ(lines[52], "left untouched: 0");
  for (int i = 50; i < 100; ++i) {
    EXPECT_EQ(read_file("F" + std::to_string(i) + ".DAT"), GIF + std::to_string(i));
  }
}

TEST_F(Batch, TheLogFailingStopsTheBatchBeforeTheNextRename) {
  write_file("A.DAT", GIF);
  write_file("B.DAT", GIF);
  const Outcome o = run({"(+L)"}, "A.DAT\nB.DAT\n", Stdout::closed_pipe);
  EXPECT_EQ(o.status, 32);
  // The banner is the log's first line: when it cannot be written, no rename
  // is made, for no log would record it.
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"A.DAT", GIF}, {"B.DAT", GIF}}));
}

// ---- what a batch is given as users' tools make it --------------------------

const std::string ZIP = "PK\x03\x04" + std::string(96, '\x02');

// The lines of a batch or an undo, padding and the banner dropped.
std::vector<std::string> log_lines(const Outcome& o) {
  auto lines = lines_of(o.out, Padding::dropped, Unended::kept);
  if (!lines.empty() && lines.front() + "\r\n" == BANNER) {
    lines.erase(lines.begin());
  }
  return lines;
}

// A listed name is one file: a line whose name the run would cut, or that
// carries a byte no name holds, names no file, and nothing is touched; a NUL
// list keeps every byte but the NUL.
TEST_F(Batch, AListedNameIsTheWholeNameOrNone) {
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
TEST_F(Batch, TheListsPathIsNeverCut) {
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
TEST_F(Batch, TheUndoTakesBackOnlyWhatABatchDid) {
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
TEST_F(Batch, ListsAndLogsInTheEncodingsWindowsWrites) {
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
TEST_F(Batch, ALogWithoutARenamedLineSaysSo) {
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
TEST_F(Batch, NoRenameThatNoLogRecords) {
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
TEST_F(Batch, ANonBlockingPipeIsWaitedOn) {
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
TEST_F(Batch, ADryRunFollowsWhatItsEarlierEntriesWouldDo) {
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
TEST_F(Batch, AHardLinkUnderTheNewNameExists) {
  ONLY_ON_POSIX("a hard link");
  write_file("X.DAT", GIF);
  fs::create_hard_link(dir / "X.DAT", dir / "X.GIF");
  write_file("Y.GIF", GIF);
  const Outcome o = run({"(+L)"}, "X.DAT\nY.GIF\n");
  EXPECT_EQ(log_lines(o)[0], "X.DAT not changed: X.GIF exists");
  EXPECT_EQ(log_lines(o)[1], "Y.GIF not changed: it already has its extension");
}

// A name of the host's longest length is taken with every line end.
TEST_F(Batch, TheLongestNameIsTakenWithCrLf) {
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
TEST_F(Batch, TheProgressLineInAPseudoTerminal) {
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
TEST_F(Batch, WindowsAListNamedForADeviceIsNeverOpened) {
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

// ---- whole host names ------------------------------------------------------

const std::string JPEG = "\xFF\xD8\xFF\xE0\x00\x10JFIF"s + std::string(90, '\x03');

// Names as today's file systems have them, one single run each under F: the
// report, the status and the files left.
TEST_F(EndToEnd, WholeNamesOneAtATime) {
  struct Case {
    std::string name;
    std::string content;
    std::string new_name;  // empty: left as it is
    int status;
  };
  const std::string long_stem(253, 'l');
  std::vector<Case> cases = {
      {"IMG_20230101_123456.dat", JPEG, "IMG_20230101_123456.jpg", 0},
      {"download (1)", ZIP, "download (1).zip", 0},
      {"report.final.tmp", GIF, "report.final.gif", 0},
      {"IMG_2443.HEIC", JPEG, "IMG_2443.JPG", 0},
      {"\xC3\x89t\xC3\xA9 2024.bin", GIF, "\xC3\x89t\xC3\xA9 2024.gif", 0},
      {"\xE6\x97\xA5\xE6\x9C\xAC.dat", GIF, "\xE6\x97\xA5\xE6\x9C\xAC.gif", 0},
      {"\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.dat", GIF,
       "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC.gif", 0},
      {"a changed to b.dat", GIF, "a changed to b.gif", 0},
      {".hidden", GIF, ".hidden.gif", 0},
      {"photo.jpeg", JPEG, "", 2},
      {"photo.JpEg", JPEG, "", 2},
      {"pic.GIF", GIF, "", 2},
      {long_stem, GIF, "", 2},  // its new name would pass 255 bytes
  };
  if (!windows_host()) {
    cases.push_back({"nul.txt", GIF, "nul.gif", 0});  // no device here
    cases.push_back({"back\\slash.dat", GIF, "back\\slash.gif", 0});
  }
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    write_file(c.name, c.content);
    const Outcome o = run({"(+F)", c.name});
    EXPECT_EQ(o.status, c.status) << c.name;
    if (c.new_name.empty()) {
      EXPECT_EQ(o.out, BANNER) << c.name;
      EXPECT_EQ(files(), (std::map<std::string, std::string>{{c.name, c.content}})) << c.name;
    } else {
      const std::string line = c.name + " changed to " + c.new_name;
      EXPECT_EQ(o.out, BANNER + (line.size() < 79 ? report_line(line) : line + "\r\n \r\n"))
          << c.name;
      EXPECT_EQ(files(), (std::map<std::string, std::string>{{c.new_name, c.content}})) << c.name;
    }
  }
  // Refused names: a control character, "." and ".." as the last component,
  // and on Windows a reserved device name whatever its extension.
  std::vector<std::pair<std::string, std::string>> refused = {
      {"tab\tname.dat", "004"}, {".", "004"}, {"..", "004"}, {"", "004"}};
  if (windows_host()) {
    refused.push_back({"nul.txt", "065"});
    refused.push_back({"COM1.dat", "065"});
  }
  for (const auto& [name, digits] : refused) {
    const Outcome o = run({"(+F)", name});
    EXPECT_EQ(o.out, error_line(digits)) << name;
    EXPECT_EQ(o.status, 32) << name;
  }
}

// Several names in one run are a batch over them, line for line the batch a
// list of the same names gives; its log undoes it, names with the words of a
// line in them too.
TEST_F(Batch, WholeNamesSeveralAtOnceAndTheirUndo) {
  const std::vector<std::pair<std::string, std::string>> tree = {
      {"photo.dat", JPEG},
      {"photo.jpeg", JPEG},
      {"download (1)", ZIP},
      {"a changed to b.dat", GIF},
      {"notes", std::string(100, 't')},
      {"clash.dat", GIF},
      {"clash.gif", ZIP},
      {"dir.d/deep name.bin", GIF},
      {"\xC3\x89t\xC3\xA9 2024.bin", GIF},
  };
  std::vector<std::string> names;
  std::string list;
  for (const auto& [name, content] : tree) {
    if (name != "clash.gif") {
      names.push_back(name);
      list += name + "\n";
    }
  }
  const auto make = [&] {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& [name, content] : tree) {
      write_file(name, content);
    }
  };
  make();
  const auto start = files();
  std::vector<std::string> args = {"(+F)"};
  args.insert(args.end(), names.begin(), names.end());
  const Outcome several = run(args);
  const auto after = files();
  make();
  const Outcome listed = run({"(+L+F)"}, list);
  EXPECT_EQ(several.out, listed.out);
  EXPECT_EQ(several.status, listed.status);
  EXPECT_EQ(files(), after);
  const auto lines = log_lines(listed);
  EXPECT_EQ(lines[0], "photo.dat changed to photo.jpg");
  EXPECT_EQ(lines[1], "photo.jpeg not changed: it already has its extension");
  EXPECT_EQ(lines[3], "a changed to b.dat changed to a changed to b.gif");
  EXPECT_EQ(lines[5], "clash.dat not changed: clash.gif exists");
  EXPECT_EQ(lines[6], "dir.d/deep name.bin changed to dir.d/deep name.gif");
  // The dry run of the undo predicts it, and the undo gives the tree back.
  write_file("../batch-f.log", listed.out);
  const std::string log_path = (dir.parent_path() / "batch-f.log").string();
  const Outcome dry = run({"(+U+F+N)", log_path});
  EXPECT_EQ(files(), after);
  const Outcome undo = run({"(+U+F)", log_path});
  EXPECT_EQ(undo.status, 0) << undo.out;
  EXPECT_EQ(files(), start);
  EXPECT_EQ(log_lines(dry).size(), log_lines(undo).size());
  fs::remove(log_path);
}

// On Windows the program expands * and ? in a last component itself, in
// name order, as Windows tools do: the same lines as the names listed.
TEST_F(Batch, WindowsWholeNamesExpandWildcards) {
  if (!windows_host()) {
    GTEST_SKIP() << "POSIX shells expand them";
  }
  const auto make = [&] {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* name : {"b one.dat", "a two.dat", "c.dat", "keep.txt"}) {
      write_file(name, GIF);
    }
  };
  make();
  const Outcome expanded = run({"(+F)", "*.dat"});
  const auto after = files();
  make();
  const Outcome listed = run({"(+L+F)"}, "a two.dat\nb one.dat\nc.dat\n");
  EXPECT_EQ(expanded.out, listed.out);
  EXPECT_EQ(files(), after);
  EXPECT_EQ(read_file("keep.txt"), GIF);
  make();
  const Outcome one = run({"(+F)", "?.dat"});
  EXPECT_EQ(one.out, BANNER + report_line("c.dat changed to c.gif"));
}

// A tree of a few hundred files under names as they are today: the batch
// under whole names does what single runs of the same names do, its dry run
// predicts it, and its log gives the tree back.
TEST_F(Batch, WholeNamesBatchAgainstSingleRuns) {
  const std::vector<std::string> kinds = {"PK\x03\x04", "GIF89a", "\xFF\xD8\xFF\xE0\x00\x10JFIF"s,
                                          "MZ\x90",     "BM6",    std::string("plain text ")};
  const std::vector<std::string> stems = {"IMG_20230101_1", "download (", "report.final.",
                                          "\xC3\x89t\xC3\xA9 ", "a changed to b "};
  const std::vector<std::string> tails = {".dat", ")", ".tmp", ".JPEG", ".gif", ""};
  const std::vector<std::string> dirs = {"", "FOUND.000/", "with blanks/"};
  const auto make_tree = [&](const fs::path& root) {
    std::vector<std::string> names;
    int n = 0;
    for (int copy = 0; copy < 3; ++copy) {
      for (const std::string& d : dirs) {
        for (const std::string& stem : stems) {
          for (const std::string& tail : tails) {
            const std::string name = d + stem + std::to_string(n) + tail;
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name, std::ios::binary)
                << kinds[static_cast<std::size_t>(n) % kinds.size()] << std::string(100, 'x') << n;
            names.push_back(name);
            ++n;
          }
        }
      }
    }
    return names;
  };
  const std::vector<std::string> names = make_tree(dir / "batch");
  make_tree(dir / "single");
  const auto start = tree_of(dir / "batch");
  std::string list;
  for (const std::string& name : names) {
    list += name + "\n";
  }
  const Outcome dry = run_in(dir / "batch", {"(+L+F+N)"}, list);
  EXPECT_TRUE(tree_of(dir / "batch") == start);
  const Outcome batch = run_in(dir / "batch", {"(+L+F)"}, list);
  EXPECT_EQ(batch.status, 0) << batch.out;
  for (const std::string& name : names) {
    const Outcome single = run_in(dir / "single", {"(+F)", name});
    EXPECT_LE(single.status, 2) << name;
  }
  EXPECT_TRUE(tree_of(dir / "batch") == tree_of(dir / "single"));
  const std::string predicted = as_done(dry.out);
  const auto predicted_lines = log_lines({predicted, dry.status});
  const auto real_lines = log_lines(batch);
  ASSERT_GT(predicted_lines.size(), names.size());
  ASSERT_GT(real_lines.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(predicted_lines[i], real_lines[i]) << i;
  }
  std::ofstream(dir / "batch.log", std::ios::binary) << batch.out;
  const Outcome undo = run_in(dir / "batch", {"(+U+F)", (dir / "batch.log").string()});
  EXPECT_EQ(undo.status, 0) << undo.out;
  EXPECT_TRUE(tree_of(dir / "batch") == start);
}

// On Windows a dry run of whole names keys them as the file system compares
// them, beyond ASCII too: two spellings of one file are one name.
TEST_F(Batch, WindowsWholeNamesDryRunKnowsNamesHaveNoCase) {
  if (!windows_host()) {
    GTEST_SKIP() << "names have case here";
  }
  write_file("\xC3\xA9t\xC3\xA9.dat", GIF);                                   // été.dat
  const std::string list = "\xC3\xA9t\xC3\xA9.dat\n\xC3\x89T\xC3\x89.DAT\n";  // then ÉTÉ.DAT
  const Outcome dry = run({"(+L+F+N)"}, list);
  const Outcome real = run({"(+L+F)"}, list);
  EXPECT_EQ(dry.status, real.status);
  EXPECT_EQ(log_lines(real)[1], "\xC3\x89T\xC3\x89.DAT: Run time error number: 013");
  EXPECT_EQ(log_lines(dry)[1], log_lines(real)[1]);
}

}  // namespace
