// Whole host names (F): single runs, several names at once and their undo,
// a tree of names as they are today, and Windows' wildcards and case.
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;
using namespace std::string_view_literals;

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
      // A line of whole names ends where its text ends: no padding.
      const std::string line = c.name + " changed to " + c.new_name;
      EXPECT_EQ(o.out, BANNER + line + "\r\n \r\n") << c.name;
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
TEST_F(BatchRun, WholeNamesSeveralAtOnceAndTheirUndo) {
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
TEST_F(BatchRun, WindowsWholeNamesExpandWildcards) {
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
  EXPECT_EQ(one.out, BANNER + "c.dat changed to c.gif\r\n \r\n");  // whole names: not padded
}

// A tree of a few hundred files under names as they are today: the batch
// under whole names does what single runs of the same names do, its dry run
// predicts it, and its log gives the tree back.
TEST_F(BatchRun, WholeNamesBatchAgainstSingleRuns) {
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
TEST_F(BatchRun, WindowsWholeNamesDryRunKnowsNamesHaveNoCase) {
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
