// One file in one run of the real program: its bytes, exit status and the
// files it leaves, and runs held at their banner write while something is
// done to the process.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;
using namespace std::string_view_literals;

// With no argument the run ends as a run error: status 32, and the three digits are the last bytes
// written, with no line end after them. In the tests below, status 0 means renamed, 1 means no
// type found and 2 means a type was found but nothing was renamed.
TEST_F(EndToEnd, NoArgumentGivesBannerThenError004) {
  const Outcome o = run({});
  EXPECT_EQ(o.out, error_line("004"));
  EXPECT_EQ(o.status, 32);
}

TEST_F(EndToEnd, GifIsRenamedAndReported) {
  write_file("FOO.BAR", GIF);
  const Outcome o = run({"FOO.BAR"});
  EXPECT_EQ(o.out, BANNER + report_line("FOO.BAR changed to FOO.GIF"));
  // The banner line takes 53 bytes; the report is padded to 79 columns and followed by CR LF, a
  // blank and CR LF, which makes 84. 53 + 84 = 137.
  EXPECT_EQ(o.out.size(), 137u);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FOO.GIF", GIF}}));
}

TEST_F(EndToEnd, StdoutRedirectedToAFileHoldsExactly137Bytes) {
  write_file("FOO.BAR", GIF);
  const int out = ::open((dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int in = ::open("/dev/null", O_RDONLY);
  // The descriptors go straight to spawn because run() would put a pipe on standard output.
  // Waiting first means the file is complete before it is read back.
  const int status = wait_for(spawn({"FOO.BAR"}, in, out));
  ::close(out);
  ::close(in);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file("out.txt"), BANNER + report_line("FOO.BAR changed to FOO.GIF"));
}

TEST_F(EndToEnd, RenameStillHappensWhenTheReaderHasGone) {
  write_file("FOO.BAR", GIF);
  // The read end is closed before the program starts, so even its banner write fails. A single run
  // still renames and reports success; nothing is captured, so only the status and the files can
  // be checked.
  const Outcome o = run({"FOO.BAR"}, "", Stdout::closed_pipe);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FOO.GIF", GIF}}));
}

TEST_F(EndToEnd, EachTypeGetsItsExtension) {
  // The s suffix keeps the NUL bytes, where a plain literal would end at the first one. The AVI
  // entry is split in two because its A is a hex digit and would otherwise be read as part of the
  // \x00 escape; W is not one, so WAVE needs no split.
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
    // Each file is filled up to 200 bytes, "MZ" for example with 198 NULs, because a file as short
    // as 79 bytes ends in error 018 (see RunErrors) before its type counts.
    const std::string content = start + std::string(200 - start.size(), '\0');
    write_file(name + ".CHK", content);
    const Outcome o = run({name + ".CHK"});
    EXPECT_EQ(o.out, BANNER + report_line(name + ".CHK changed to " + name + "." + extension));
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(read_file(name + "." + extension), content);
  }
  // Eight files for eight runs: each rename moved its file and left no copy under the old name.
  EXPECT_EQ(files().size(), 8u);
}

TEST_F(EndToEnd, ExistingTargetIsNeverReplaced) {
  write_file("FOO.BAR", GIF);
  write_file("FOO.GIF", "an older picture");
  const Outcome o = run({"FOO.BAR"});
  // A refusal in a run without options gives no reason: only the banner appears, and status 2 is
  // what tells it from a rename.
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

// Endings without a message and with status 1: text that matches no type, an empty file, and the
// null device in either case, with or without its colon. An empty file is thus not the short-file
// error that a file of one byte gets.
TEST_F(EndToEnd, QuietEndings) {
  write_file("TEXT.TXT", std::string(300, 't'));
  write_file("EMPTY", "");
  for (const std::string name : {"TEXT.TXT", "EMPTY", "NUL", "nul:"}) {
    const Outcome o = run({name});
    EXPECT_EQ(o.out, BANNER) << name;
    EXPECT_EQ(o.status, 1) << name;
  }
  // Still the two files written above: naming the null device created nothing.
  EXPECT_EQ(files().size(), 2u);
}

TEST_F(EndToEnd, RunErrors) {
  write_file("ONE", "G");
  write_file("SEVENTY9", std::string(79, 'G'));
  // One file serves two cases: SUB is a directory given as a file (065), and SUB/X is a file used
  // as a directory in SUB/X/Y (009).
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

// Each of these must be refused without waiting on it. The FIFO has no writer, so an ordinary
// blocking open for reading would never return and run() would hang with it.
TEST_F(EndToEnd, FilesThatAreNotRegularFiles) {
  ONLY_ON_POSIX("FIFOs, sockets and device nodes");
  ASSERT_EQ(::mkfifo((dir / "FIFO").c_str(), 0644), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir / "SOCKET").string();
  // Strictly less, so that at least one zero byte of the zeroed address remains after the path as
  // its terminator.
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
    // Making a character device usually needs privileges, so a failure here says nothing about the
    // program and skips the test.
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
  // Only the extension is replaced: the stem keeps its lower case, while the new extension is in
  // capitals whatever the case of the old one.
  EXPECT_EQ(typed.out, BANNER + report_line("foo.dat changed to foo.GIF"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"foo.GIF", GIF}}));
}

TEST_F(EndToEnd, DriveCIsThisFileSystem) {
  ONLY_ON_POSIX("drive C is the one file system");
  write_file("SUB/PIC.DAT", GIF);
  const Outcome o = run({"c:SUB\\PIC.DAT"});
  // The report repeats the name as typed, drive and backslash included, although the file on disk
  // is SUB/PIC.GIF.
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
  // These eight bytes are far fewer than the 79 that give a disk file error 018, yet a line from
  // the console is accepted and its type found: hence status 2 and not 32.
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
  // The zeroed start and length, counted from SEEK_SET, make the lock cover the whole file however
  // long it is.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(::fcntl(fd, F_SETLK, &lock), 0);
  const Outcome o = run({"LOCKED.DAT"});
  ::close(fd);
  EXPECT_EQ(o.out, error_line("065"));
  // Read only after the run: POSIX drops a process's locks on a file as soon as it closes any
  // descriptor of it, so a read_file before the run would have released the lock under test.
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
  // The first argument has 17 characters, so 16 of them lose the final T and name PICTUR.DA. The
  // second has 19 and loses NOP.
  for (const Case& c :
       {Case{"SUBDIR\\PICTUR.DAT", "SUBDIR/PICTUR.DAT", "SUBDIR/PICTUR.DA", false},
        Case{"PI:ABCDEFGHIJKLMNOP", "PI:ABCDEFGHIJKLMNOP", "PI:ABCDEFGHIJKLM", true}}) {
    if (c.posix_only && windows_host()) {
      continue;
    }
    // Both cases compare the whole directory, so each needs it without the other's files.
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
  // Written only to make the directory WORK that the second run starts in; the file shows up again
  // in the final comparison.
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
  // symlink_status looks at the link itself. Asking through the link would also report false for a
  // link left behind with a missing target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "LINKS/X.DAT")));
  EXPECT_EQ(read_file("OTHER/real.bin"), GIF);
}

// ---- runs held at their banner write ---------------------------------------

// Starts the program with its banner write held up by a full pipe, so that
// something can be done to the running process before it opens the file.
class HeldAtTheBanner : public EndToEnd {
 protected:
  // start() fills both fields and finish() uses them up: it closes out[0] and reaps pid. A test
  // calls each once, in that order, and acts on the process in between.
  int out[2] = {-1, -1};
  pid_t pid = -1;

  void start(const std::vector<std::string>& args) {
    ASSERT_EQ(::pipe2(out, O_NONBLOCK), 0);
    const std::string filler(4096, 'f');
    // The non-blocking end makes the write fail once the pipe is full, which ends the loop. The
    // flag is then cleared because the program shares this open pipe end: its banner write has to
    // block, not fail.
    while (::write(out[1], filler.data(), filler.size()) > 0) {
    }
    ::fcntl(out[1], F_SETFL, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    // The program now has its own copy of the write end. The test's copy is closed right after, or
    // drain() in finish() would never see the end of the pipe.
    pid = spawn(args, in, out[1]);
    ::close(in);
    ::close(out[1]);
    // Without this wait a test could signal or limit the process before it had even started the
    // program.
    wait_until_blocked_in_write();
  }

  void wait_until_blocked_in_write() const {
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    for (int tries = 0; tries < 5000; ++tries) {
      std::ifstream in(path);
      long number = -1;
      // Linux shows the number of the system call a blocked process is in, and the word "running"
      // otherwise. That word does not parse as a number, so the loop tries again, for about five
      // seconds at least.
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
    // Emptying the pipe is what releases the held write. The read end was made blocking first, or
    // drain() would stop at the first moment the pipe was empty instead of at its end.
    std::string all = drain(out[0]);
    ::close(out[0]);
    Outcome o;
    // Only after the drain: a program still blocked on the full pipe would never exit, and the
    // wait would not return.
    o.status = wait_for(pid);
    // The filler is all lower-case f, so the first match is the start of the banner. Without a
    // banner the output is left empty, and the comparison in the test fails.
    const auto banner = all.find("QUELTRIX");
    o.out = banner == std::string::npos ? "" : all.substr(banner);
    return o;
  }

  void limit_open_files(rlim_t soft, rlim_t hard) const {
    // The limit bounds descriptor numbers, not just new opens: with a soft limit of 3 only 0, 1
    // and 2 are allowed, and those are taken. Descriptors already open stay usable, so the banner
    // still gets out.
    const struct rlimit limit { soft, hard };
    ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);
  }
};

TEST_F(HeldAtTheBanner, InterruptKeyEndsTheRunAfterTheBannerLine) {
  ONLY_ON_POSIX("SIGINT");
  // With a launcher, pid is the launcher's process and not the program's.
  if (runs_under_a_launcher()) {
    GTEST_SKIP() << "the signal would reach the launcher";
  }
  write_file("FOO.BAR", GIF);
  start({"FOO.BAR"});
  ::kill(pid, SIGINT);
  // The signal was sent while the banner was still held, so it arrives before the program can open
  // the file. Calling finish() first would let the run complete.
  const Outcome o = finish();
  // An exit status of the program's own: death by the signal itself would show as 1000 + 2 = 1002.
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
  // The hard limit of 1024 leaves the program room to raise its soft limit and open the file after
  // all.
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
  // With the hard limit at 3 as well, the soft one cannot be raised past it, so the same start
  // ends in error 014 and the file stays as it was.
  limit_open_files(3, 3);
  const Outcome o = finish();
  EXPECT_EQ(o.out, error_line("014").substr(0));
  EXPECT_EQ(o.status, 32);
  EXPECT_EQ(read_file("FOO.BAR"), GIF);
}

}  // namespace
