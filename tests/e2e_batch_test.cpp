// Many files in one run of the real program: the batch against single runs,
// its dry run, its undo, and a batch killed or interrupted part way.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;
using namespace std::string_view_literals;

TEST_F(BatchRun, DoesWhatSingleRunsDoAndTheUndoRestoresTheTree) {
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

TEST_F(BatchRun, DryRunPredictsTheBatchLineForLine) {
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

TEST_F(BatchRun, KilledAtRandomMomentsLosesNothingAndItsLogUndoesWhatItDid) {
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

TEST_F(BatchRun, InterruptWhileTheListIsAwaitedEndsTheBatchThere) {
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

TEST_F(BatchRun, TheLogFailingStopsTheBatchBeforeTheNextRename) {
  write_file("A.DAT", GIF);
  write_file("B.DAT", GIF);
  const Outcome o = run({"(+L)"}, "A.DAT\nB.DAT\n", Stdout::closed_pipe);
  EXPECT_EQ(o.status, 32);
  // The banner is the log's first line: when it cannot be written, no rename
  // is made, for no log would record it.
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"A.DAT", GIF}, {"B.DAT", GIF}}));
}

}  // namespace
