// What every end-to-end test shares: the command that starts the real
// program, a scratch directory to start it in, the runs themselves and what
// they leave behind.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/lines.h"

namespace queltrix::end_to_end {

namespace fs = std::filesystem;
using namespace std::string_literals;
using queltrix::testing::as_done;
using queltrix::testing::lines_of;
using queltrix::testing::Padding;
using queltrix::testing::Unended;

inline const std::string BANNER = "QUELTRIX version 1.0 Made by the QUELTRIX team 2026\r\n";
inline const std::string GIF = "GIF89a" + std::string(94, '\x01');
inline const std::string ZIP = "PK\x03\x04" + std::string(96, '\x02');
inline const std::string JPEG = "\xFF\xD8\xFF\xE0\x00\x10JFIF"s + std::string(90, '\x03');

// The words that start the program under test: QUELTRIX_COMMAND, split at
// spaces, a launcher (an emulator, a wrapper) in front of the binary if any.
std::vector<std::string> program_command();
bool runs_under_a_launcher();

// The host the program under test was built for: the tests that need what
// only one host has say so and are skipped on the other.
bool windows_host();

#define ONLY_ON_POSIX(reason)                   \
  if (windows_host()) {                         \
    GTEST_SKIP() << "POSIX only: " << (reason); \
  }
#define ONLY_ON_WINDOWS(reason)                   \
  if (!windows_host()) {                          \
    GTEST_SKIP() << "Windows only: " << (reason); \
  }

std::string error_line(const std::string& digits);
std::string report_line(const std::string& text);

struct Outcome {
  std::string out;
  int status = -1;  // exit status, or 1000 + signal
};

enum class Stdout { pipe, closed_pipe };

class EndToEnd : public ::testing::Test {
 protected:
  fs::path dir;
  fs::path work;  // where the program is started: the scratch directory unless a test says

  void SetUp() override;
  void TearDown() override;

  void write_file(const std::string& name, const std::string& content);
  std::string read_file(const std::string& name) const;
  // Every file below the scratch directory with its content.
  std::map<std::string, std::string> files() const;

  // Starts the program with the given arguments.
  pid_t spawn(const std::vector<std::string>& args, int stdin_fd, int stdout_fd);
  // Starts any command in the scratch directory.
  pid_t spawn_words(std::vector<std::string> words, int stdin_fd, int stdout_fd,
                    int stderr_fd = -1);
  static int wait_for(pid_t pid);
  static std::string drain(int fd);

  Outcome run(const std::vector<std::string>& args, const std::string& input = "",
              Stdout mode = Stdout::pipe);
  Outcome run_words(const std::vector<std::string>& words, const std::string& input = "",
                    Stdout mode = Stdout::pipe);
};

// A name as a batch's line shows it: control characters as '?'.
std::string shown(std::string name);

// Every regular file below a directory with its content, and the names of
// what else is there.
std::map<std::string, std::string> tree_of(const fs::path& root);

// The lines of a batch or an undo, padding and the banner dropped.
std::vector<std::string> log_lines(const Outcome& o);

// Many files in one run: the batch and the undo.
class BatchRun : public EndToEnd {
 protected:
  // A tree of a few hundred files in nested, dotted directories: each of the
  // eight, an extended format, no match, empty, short, collisions of two files
  // onto one new name, files that already bear their extension; on POSIX also
  // names with bytes 80-FF and control characters, a FIFO and a directory.
  // Returns the list of names, in the order a batch takes them.
  std::vector<std::string> make_tree(const fs::path& root);

  static bool write_all(int fd, const std::string& bytes);

  // How many whole lines of a log account for a listed name (they start with
  // the name; the banner and the summary do not).
  static std::size_t lines_for_names(const std::string& log);

  static std::string list_of(const std::vector<std::string>& names, bool with_backslashes);

  Outcome run_in(const fs::path& where, const std::vector<std::string>& args,
                 const std::string& input = "");

  // What a single run started in the name's own directory does, as the line
  // a batch writes for that name: the reason of a refusal is left out.
  std::string single_run_line(const fs::path& root, const std::string& name);
};

}  // namespace queltrix::end_to_end
