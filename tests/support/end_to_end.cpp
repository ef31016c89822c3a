// The shared parts of the end-to-end tests: starting the program, the
// scratch directory and the trees and logs a run leaves.
#include "support/end_to_end.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

namespace queltrix::end_to_end {

// The variable is read again on each call and split at white space, so a path with a space in it
// cannot be given. Without it the bare name is left for execvp to find on PATH.
std::vector<std::string> program_command() {
  const char* configured = std::getenv("QUELTRIX_COMMAND");
  std::istringstream words(configured ? configured : "queltrix");
  std::vector<std::string> command;
  for (std::string word; words >> word;) {
    command.push_back(word);
  }
  return command;
}

// Counts words only: a command of one binary followed by an option of its own also passes for a
// launcher.
bool runs_under_a_launcher() {
  return program_command().size() > 1;
}

bool windows_host() {
  return std::string_view(QUELTRIX_TEST_HOST) == "windows";
}

// BANNER already ends its line, so the extra line end leaves an empty line before the message.
// Nothing follows the digits; single_run_line relies on that when it takes the last three
// characters of the output as the number.
std::string error_line(const std::string& digits) {
  return BANNER + "\r\nRun time error number: " + digits;
}

// Pads the text to 79 columns, then adds a line of one blank: 40 characters get 39 spaces. The
// text must not be longer than 79, as the subtraction is unsigned and would wrap round.
std::string report_line(const std::string& text) {
  return text + std::string(79 - text.size(), ' ') + "\r\n \r\n";
}

void EndToEnd::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "queltrix-e2e-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, hence the modifiable string. Each test
  // gets a directory of its own, so tests running side by side do not meet.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir = pattern;
  work = dir;
}
void EndToEnd::TearDown() {
  fs::remove_all(dir);
}

void EndToEnd::write_file(const std::string& name, const std::string& content) {
  fs::create_directories((dir / name).parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a test can start the program on it.
  std::ofstream(dir / name, std::ios::binary) << content;
}
std::string EndToEnd::read_file(const std::string& name) const {
  std::ifstream in(dir / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
std::map<std::string, std::string> EndToEnd::files() const {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      found[fs::relative(entry.path(), dir).string()] = read_file(fs::relative(entry.path(), dir));
    }
  }
  return found;
}

pid_t EndToEnd::spawn(const std::vector<std::string>& args, int stdin_fd, int stdout_fd) {
  std::vector<std::string> words = program_command();
  words.insert(words.end(), args.begin(), args.end());
  return spawn_words(words, stdin_fd, stdout_fd);
}

// Takes the words by value because execvp wants pointers to modifiable characters, which the child
// takes straight from its own copy. A negative stderr_fd leaves the child with the test's standard
// error.
pid_t EndToEnd::spawn_words(std::vector<std::string> words, int stdin_fd, int stdout_fd,
                            int stderr_fd) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(stdin_fd, 0);
    ::dup2(stdout_fd, 1);
    if (stderr_fd >= 0) {
      ::dup2(stderr_fd, 2);
    }
    for (int fd = 3; fd < 1024; ++fd) {  // no other pipe end stays open in the child
      ::close(fd);
    }
    // The child leaves by _exit, not exit, so that it neither flushes output buffered by the test
    // process a second time nor runs its exit handlers. Status 127 stands for both a directory
    // that cannot be entered and a command that cannot be started.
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

int EndToEnd::wait_for(pid_t pid) {
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  // Exit statuses end at 255, so adding 1000 keeps a death by signal apart from them: signal 9
  // gives 1009.
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : 1000 + WTERMSIG(raw);
}

// Reads until end of file or an error. End of file comes only when the last copy of the pipe's
// write end is closed, so the caller must close its own copy first.
std::string EndToEnd::drain(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(got));
  }
  return out;
}

Outcome EndToEnd::run(const std::vector<std::string>& args, const std::string& input, Stdout mode) {
  std::vector<std::string> words = program_command();
  words.insert(words.end(), args.begin(), args.end());
  return run_words(words, input, mode);
}

Outcome EndToEnd::run_words(const std::vector<std::string>& words, const std::string& input,
                            Stdout mode) {
  int in[2], out[2];
  EXPECT_EQ(::pipe(in), 0);
  EXPECT_EQ(::pipe(out), 0);
  // Closed before the fork, so no process holds the read end and the program's first write to
  // standard output meets a broken pipe. The outcome's text then stays empty.
  if (mode == Stdout::closed_pipe) {
    ::close(out[0]);
  }
  const pid_t pid = spawn_words(words, in[0], out[1]);
  ::close(in[0]);
  ::close(out[1]);
  // Closing the write end after this is what gives the program end of file on its standard input;
  // with empty input it sees that at once.
  [[maybe_unused]] const ssize_t sent = ::write(in[1], input.data(), input.size());
  ::close(in[1]);
  Outcome outcome;
  // Drained before the wait: a program with more output than the pipe holds would otherwise block
  // on its write and never exit.
  if (mode == Stdout::pipe) {
    outcome.out = drain(out[0]);
    ::close(out[0]);
  }
  outcome.status = wait_for(pid);
  return outcome;
}

// ---- Many files in one run: the batch and the undo ----

std::string shown(std::string name) {
  for (char& c : name) {
    // The cast matters where char is signed: bytes 80-FF would be negative there and count as
    // below 0x20. They stay as they are, while a tab turns "tab\tx.DAT" into "tab?x.DAT".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  return name;
}

std::map<std::string, std::string> tree_of(const fs::path& root) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    // is_regular_file follows links, so links are ruled out separately and a link to a file is
    // listed by name alone. A FIFO must not get here either, as opening one to read waits for a
    // writer.
    if (entry.is_regular_file() && !entry.is_symlink()) {
      std::ifstream in(entry.path(), std::ios::binary);
      found[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else if (!entry.is_directory()) {
      found[name] = "(not a file)";
    }
  }
  return found;
}

std::vector<std::string> log_lines(const Outcome& o) {
  auto lines = lines_of(o.out, Padding::dropped, Unended::kept);
  // The line has lost its line end while BANNER still has one, so it is put back for the
  // comparison. Only the first line can be the banner.
  if (!lines.empty() && lines.front() + "\r\n" == BANNER) {
    lines.erase(lines.begin());
  }
  return lines;
}

std::vector<std::string> BatchRun::make_tree(const fs::path& root) {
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
  // Writes one file and lists its name. The name is part of the content, so a comparison of trees
  // shows which file ended up where; the empty and the short kind stay bare, since their length is
  // the point.
  auto put = [&](const std::string& name, const std::string& start) {
    const std::string content =
        start.empty() || start == "short" ? start : start + std::string(120, 'x') + "#" + name;
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << content;
    names.push_back(name);
  };
  int n = 0;
  for (const std::string& d : dirs) {
    // The number n runs on across directories while i starts anew: the first directory holds
    // FILE0000 to FILE0059, the second starts at FILE0060. Sixty files over twelve kinds give five
    // of each per directory.
    for (int i = 0; i < 60; ++i, ++n) {
      char file[32];
      std::snprintf(file, sizeof file, "FILE%04d.CHK", n);
      put(d + file, kinds[static_cast<std::size_t>(i) % kinds.size()]);
    }
    for (int i = 0; i < 4; ++i) {
      // Two files with the same base and the same kind of content compete for one new name; the
      // third already has the extension that fits its content.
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
  // Neither name exists: the first is missing from a directory that is there, the second lies in a
  // directory that is not, and the two are reported differently.
  names.push_back("NOSUCH.DAT");
  names.push_back("NODIR/FILE.DAT");
  return names;
}

bool BatchRun::write_all(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    // A pipe may take only part of the bytes, so the loop goes on from where the last write
    // stopped.
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::size_t BatchRun::lines_for_names(const std::string& log) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < log.size();) {
    const std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) {
      break;
    }
    // Only lines that begin with F count, such as those for FILE0000.CHK or FOUND.000/COL0.BIN; a
    // line for COL0.BIN adds nothing. A last line without its line end is not counted.
    count += log[at] == 'F' ? 1 : 0;
    at = end + 2;
  }
  return count;
}

std::string BatchRun::list_of(const std::vector<std::string>& names, bool with_backslashes) {
  std::string list;
  for (const std::string& name : names) {
    std::string listed = name;
    if (with_backslashes) {
      std::replace(listed.begin(), listed.end(), '/', '\\');
    }
    // The length of the list so far picks the line end, so one list mixes both kinds: the first
    // name, at length 0, gets CR LF, and after A.DAT the length is 7 and the next gets a bare LF.
    list += listed + (list.size() % 3 == 0 ? "\r\n" : "\n");
  }
  return list;
}

Outcome BatchRun::run_in(const fs::path& where, const std::vector<std::string>& args,
                         const std::string& input) {
  work = where;
  Outcome o = run(args, input);
  // Goes back to the scratch directory, not to whatever work was before the call.
  work = dir;
  return o;
}

std::string BatchRun::single_run_line(const fs::path& root, const std::string& name) {
  const auto slash = name.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string own = name.substr(directory.size());
  // Checked here because the child could not enter the directory and would only give status 127.
  if (!fs::is_directory(root / directory)) {
    return shown(name) + ": Run time error number: 009";  // as a path that is not found
  }
  const Outcome o = run_in(root / directory, {own});
  switch (o.status) {
    case 0: {
      const std::string report = o.out.substr(BANNER.size());
      const std::string line = lines_of(report, Padding::dropped, Unended::dropped).at(0);
      // The run saw only the bare name, so the directory goes in front of both names; 12 is the
      // length of " changed to ". In rec/, "A.CHK changed to A.GIF" becomes "rec/A.CHK changed to
      // rec/A.GIF".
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

}  // namespace queltrix::end_to_end
