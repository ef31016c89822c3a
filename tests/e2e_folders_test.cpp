// The folders people have, made by real tools (tests/fixtures/make_folders.sh),
// under the commands README gives for them, dry and real, then undone. Next
// to each folder its OUTCOME file says what each file must become: a correct
// name is left alone, a wrong one is fixed.
#include <algorithm>
#include <fstream>

#include "support/end_to_end.h"

namespace queltrix::end_to_end {
namespace {

const fs::path FOLDERS = QUELTRIX_FOLDERS;

struct FileOutcome {
  std::string name;   // below the folder
  std::string after;  // the name it must have; empty: left alone
};

std::vector<FileOutcome> outcomes_of(const std::string& folder) {
  std::ifstream in(FOLDERS / (folder + ".OUTCOME"), std::ios::binary);
  std::vector<FileOutcome> outcomes;
  std::string line;
  while (std::getline(in, line)) {
    const auto tab = line.find('\t');
    const std::string after = line.substr(tab + 1);
    outcomes.push_back({line.substr(0, tab), after == "left alone" ? "" : after});
  }
  return outcomes;
}

class Folders : public BatchRun {
 protected:
  // The folder copied into the scratch directory, as `prefix` names it there.
  void place(const std::string& folder) {
    fs::copy(FOLDERS / folder, dir / folder, fs::copy_options::recursive);
    outcomes = outcomes_of(folder);
    ASSERT_FALSE(outcomes.empty()) << folder;
    before = tree_of(dir);
  }

  // The list a `find` of the folder gives, in name order.
  std::string list_of_folder(const std::string& folder) const {
    std::vector<std::string> names;
    for (const FileOutcome& file : outcomes) {
      names.push_back(folder + "/" + file.name);
    }
    std::sort(names.begin(), names.end());
    std::string list;
    for (const std::string& name : names) {
      list += name + "\n";
    }
    return list;
  }

  // The tree after the command: every misnamed file under its new name, the
  // others as they were.
  std::map<std::string, std::string> expected_tree(const std::string& folder) const {
    std::map<std::string, std::string> tree = before;
    for (const FileOutcome& file : outcomes) {
      if (!file.after.empty()) {
        const auto node = tree.extract(folder + "/" + file.name);
        tree[folder + "/" + file.after] = node.mapped();
      }
    }
    return tree;
  }

  // Each file has its line: "OLD changed to NEW" where it is fixed, "OLD not
  // changed: why" where it is left alone (in the dry run's words when dry).
  void expect_lines(const Outcome& o, const std::string& shown_prefix, bool dry) const {
    const std::vector<std::string> lines = log_lines(o);
    for (const FileOutcome& file : outcomes) {
      const std::string old_name = shown_prefix + file.name;
      const std::string wanted =
          file.after.empty()
              ? old_name + (dry ? " would not change: " : " not changed: ")
              : old_name + (dry ? " would change to " : " changed to ") + shown_prefix + file.after;
      const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return file.after.empty() ? line.starts_with(wanted) : line == wanted;
      });
      EXPECT_TRUE(found) << "no line \"" << wanted << "\" in\n" << o.out;
    }
  }

  std::vector<FileOutcome> outcomes;
  std::map<std::string, std::string> before;
};

// find ~/Downloads -type f | queltrix '(+L+F+X)' > downloads.log, after its
// dry run; then queltrix '(+U+F)' downloads.log.
TEST_F(Folders, DownloadsFolder) {
  place("Downloads");
  const std::string list = list_of_folder("Downloads");
  const Outcome dry = run({"(+L+F+X+N)"}, list);
  EXPECT_EQ(dry.status, 0) << dry.out;
  expect_lines(dry, "Downloads/", true);
  EXPECT_EQ(tree_of(dir), before);

  const Outcome real = run({"(+L+F+X)"}, list);
  EXPECT_EQ(real.status, 0) << real.out;
  expect_lines(real, "Downloads/", false);
  EXPECT_EQ(tree_of(dir), expected_tree("Downloads"));

  write_file("downloads.log", real.out);
  const Outcome undo = run({"(+U+F)", "downloads.log"});
  EXPECT_EQ(undo.status, 0) << undo.out;
  fs::remove(dir / "downloads.log");
  EXPECT_EQ(tree_of(dir), before);
}

TEST_F(Folders, SourceTree) {
  place("source");
  const std::string list = list_of_folder("source");
  const Outcome dry = run({"(+L+F+X+N)"}, list);
  EXPECT_EQ(dry.status, 0) << dry.out;
  expect_lines(dry, "source/", true);
  EXPECT_EQ(tree_of(dir), before);

  const Outcome real = run({"(+L+F+X)"}, list);
  EXPECT_EQ(real.status, 0) << real.out;
  expect_lines(real, "source/", false);
  EXPECT_EQ(tree_of(dir), expected_tree("source"));
}

// queltrix '(+F+X)' ~/Pictures/export/*, started in the export folder.
TEST_F(Folders, PhoneExport) {
  place("export");
  std::vector<std::string> names;
  for (const FileOutcome& file : outcomes) {
    names.push_back(file.name);
  }
  std::sort(names.begin(), names.end());
  work = dir / "export";
  std::vector<std::string> dry_args = {"(+F+X+N)"};
  dry_args.insert(dry_args.end(), names.begin(), names.end());
  const Outcome dry = run(dry_args);
  EXPECT_EQ(dry.status, 0) << dry.out;
  expect_lines(dry, "", true);
  EXPECT_EQ(tree_of(dir), before);

  std::vector<std::string> args = {"(+F+X)"};
  args.insert(args.end(), names.begin(), names.end());
  const Outcome real = run(args);
  EXPECT_EQ(real.status, 0) << real.out;
  expect_lines(real, "", false);
  EXPECT_EQ(tree_of(dir), expected_tree("export"));

  std::ofstream(dir / "export.log", std::ios::binary) << real.out;
  const Outcome undo = run({"(+U+F)", (dir / "export.log").string()});
  EXPECT_EQ(undo.status, 0) << undo.out;
  fs::remove(dir / "export.log");
  EXPECT_EQ(tree_of(dir), before);
}

// find recovered -type f | queltrix '(+L+N+X)' > preview.log, then
// '(+L+X)' > batch.log and queltrix '(+U)' batch.log > undo.log.
TEST_F(Folders, RecoveredTree) {
  place("recovered");
  const std::string list = list_of_folder("recovered");
  const Outcome dry = run({"(+L+N+X)"}, list);
  EXPECT_EQ(dry.status, 0) << dry.out;
  expect_lines(dry, "recovered/", true);
  EXPECT_EQ(tree_of(dir), before);

  const Outcome real = run({"(+L+X)"}, list);
  EXPECT_EQ(real.status, 0) << real.out;
  expect_lines(real, "recovered/", false);
  EXPECT_EQ(tree_of(dir), expected_tree("recovered"));

  write_file("batch.log", real.out);
  const Outcome undo = run({"(+U)", "batch.log"});
  EXPECT_EQ(undo.status, 0) << undo.out;
  fs::remove(dir / "batch.log");
  EXPECT_EQ(tree_of(dir), before);
}

}  // namespace
}  // namespace queltrix::end_to_end
