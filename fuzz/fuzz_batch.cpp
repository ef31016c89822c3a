// A whole batch over the host double: a random tree of a few files in a few
// directories, a random list of names, some of them odd (blanks, an LF inside
// a NUL list, names listed twice or after their own rename), in any of the
// encodings a list comes in. Properties: the batch does what single runs of
// the names that pass the rules whole do in the same order, file for file and
// line for line; no content is lost, made or changed; every line is padded to
// 79 and ends in CR LF; the undo of its log gives the tree back, and the undo
// of a hand-edited log moves files only between names the start and the
// batch gave them; a dry run changes nothing and predicts the real lines, of
// a batch and of an undo, for every list. The batch reads ahead with two
// readers and a window of three, so that names meet earlier entries inside
// it often.
//
// Input: an options byte, an encoding byte, then the tree (a count, then two
// bytes a file), then the list (two bytes a name).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "rename/extension_families.h"
#include "rename/family_rule.h"
#include "run/data_area.h"
#include "sequence/program.h"
#include "support/fake_os.h"
#include "support/lines.h"

using namespace queltrix;
using testing::FakeOs;

namespace {

constexpr std::array<const char*, 3> DIRECTORIES = {"", "D/", "FOUND.000/"};
constexpr std::array<const char*, 4> STEMS = {"A", "B", "FILE0001", "X"};
constexpr std::array<const char*, 6> EXTENSIONS = {".DAT", ".GIF", ".ZIP", "", ".CHK", ".EXE"};
const std::array<std::string, 8> CONTENTS = {
    "GIF89a" + std::string(94, 'g'),
    "PK" + std::string(98, 'z'),
    "MZ" + std::string(98, 'e'),
    "BM" + std::string(98, 'b'),
    std::string(100, 't'),
    "",
    "PK",
    "\xff\xd8\xff" + std::string(97, 'j'),
};
// Names no tree holds: a missing directory, a device, the console, a control
// character, a name the rules refuse, a dotted directory as the name.
// Names a single run would cut at the blank: a batch refuses them whole. An
// LF inside a name, where the list is NUL-ended.
constexpr std::array<const char*, 9> ODD_NAMES = {"NODIR/A.DAT", "NUL",         "CON",
                                                  "A\x01.DAT",   "ABCDEFGHI.J", "FOUND.000",
                                                  "A.DAT old",   "D/B .GIF",    "D/X\nA.DAT"};

// The list's bytes as a tool would write them: as they are, after a UTF-8
// mark, or in UTF-16 of either byte order after its mark.
std::string encoded(const std::string& list, std::uint8_t encoding) {
  switch (encoding % 4) {
    case 1:
      return "\xEF\xBB\xBF" + list;
    case 2:
    case 3: {
      const bool little = encoding % 4 == 2;
      std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
      for (const char c : list) {
        out += little ? std::string{c, '\0'} : std::string{'\0', c};
      }
      return out;
    }
    default:
      return list;
  }
}

// The summary's lines joined, as one line would read.
std::string summary_of(const std::vector<std::string>& lines, std::size_t first) {
  std::string joined;
  for (std::size_t i = first; i < lines.size(); ++i) {
    std::string line = lines[i];
    line.erase(line.find_last_not_of(' ') + 1);
    joined += (joined.empty() ? "" : " ") + line;
  }
  return joined;
}

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
};

std::string path_of(std::uint8_t place, std::uint8_t name) {
  return std::string(DIRECTORIES[place % DIRECTORIES.size()]) + STEMS[name % STEMS.size()] +
         EXTENSIONS[(name / STEMS.size()) % EXTENSIONS.size()];
}

std::string trimmed(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::multiset<std::string> contents_of(const FakeOs& os) {
  std::multiset<std::string> all;
  for (const auto& [path, content] : os.files) {
    all.insert(content);
  }
  return all;
}

std::uint8_t run_batch_of(FakeOs& os, const std::string& command, const std::string& list) {
  // The list arrives in one read, as a tool's first block does: its form is
  // told from the bytes in hand.
  os.list_block = 1 << 16;
  os.command = command;
  os.stdin_bytes = list;
  os.stdout_bytes.clear();
  os.restart();
  queltrix::Run program(os);
  return testing::run_to_end(program);
}

// The start of a batch's line for a single run that renamed nothing.
std::string line_of_ending(std::uint8_t status, const std::string& out, const std::string& name) {
  switch (status) {
    case 1:
      return name + " not recognised";
    case 2:
      return name + " not changed:";
    case 32:
      return name + ": Run time error number: " + out.substr(out.size() - 3);
    default:
      return "status " + std::to_string(status);
  }
}

// What a single run in the name's own directory does, as the start of the
// line a batch writes for it (a refusal's reason left out).
std::string single_run_line(FakeOs& os, const std::string& group, const std::string& name) {
  const auto slash = name.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string own = name.substr(directory.size());
  // The batch takes a name whole or not at all, before it looks at the
  // directory.
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
  });
  if (control || own.find(' ') != std::string::npos) {
    return name + ": Run time error number: 004";
  }
  os.restart();
  os.stdout_bytes.clear();
  if (!directory.empty() &&
      os.enter_directory(directory, queltrix::NameForm::eight_three) != OS_OK) {
    return name + ": Run time error number: 009";
  }
  if (own == "CON") {
    return name + ": Run time error number: 027";  // the console in a batch: the list itself
  }
  os.command = group + " " + own;
  queltrix::Run run(os);
  const std::uint8_t status = testing::run_to_end(run);
  if (status != 0) {
    return line_of_ending(status, os.stdout_bytes, name);
  }
  const std::string report = lines_of(os.stdout_bytes, testing::Padding::kept).at(1);
  const auto arrow = report.find(" changed to ");
  return directory + report.substr(0, arrow + 12) + directory + trimmed(report.substr(arrow + 12));
}

// The line of a list whose form cannot be told.
constexpr std::string_view UNCLEAR_LIST = "could be UTF-16 or names ended by NUL";

// The banner as a single run writes it, then lines padded to 79 when shorter
// (a long name or a large count makes a longer one), each with CR LF.
bool every_line_is_padded(const std::string& out) {
  const std::string banner = std::string(BANNER_TEXT) + "\r\n";
  if (!out.starts_with(banner)) {
    return false;
  }
  std::size_t at = banner.size();
  for (std::size_t end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = out.substr(at, end - at);
    if (line.size() != std::max<std::size_t>(79, trimmed(line).size())) {
      return false;
    }
  }
  return at == out.size();
}

// Whole names (the F setting): names with blanks, periods anywhere (words
// and times after a period are no extension), the words of a line, bytes
// outside ASCII, extensions of formats built on others (.docx, .jar on ZIP,
// .csv, .json on text), downloads in progress, in directories with blanks.
constexpr std::array<const char*, 3> WHOLE_DIRECTORIES = {"", "d d/", "FOUND.000/"};
constexpr std::array<const char*, 7> WHOLE_STEMS = {
    "a b", "x changed to y", "IMG_1", "\xC3\xA9t\xC3\xA9", ".hidden", "Dr. Who", "at 10.00"};
constexpr std::array<const char*, 12> WHOLE_EXTENSIONS = {".dat",   ".jpeg", ".GIF",   "",
                                                          ".tmp.x", ".Zip",  ".docx",  ".jar",
                                                          ".csv",   ".json", " final", ".zip.part"};

std::string whole_path_of(std::uint8_t place, std::uint8_t name) {
  return std::string(WHOLE_DIRECTORIES[place % WHOLE_DIRECTORIES.size()]) +
         WHOLE_STEMS[name % WHOLE_STEMS.size()] +
         WHOLE_EXTENSIONS[(name / WHOLE_STEMS.size()) % WHOLE_EXTENSIONS.size()];
}

// The line of a single run under F given the whole name, as the start of the
// line a batch writes for it.
std::string whole_single_line(FakeOs& os, const std::string& group, const std::string& name) {
  os.restart();
  os.stdout_bytes.clear();
  os.argument_words = {"(+F" + group + ")", name};
  os.command = " (+F" + group + ") " + name;
  queltrix::Run run(os);
  const std::uint8_t status = testing::run_to_end(run);
  os.argument_words.clear();
  if (status != 0) {
    return line_of_ending(status, os.stdout_bytes, name);
  }
  return trimmed(lines_of(os.stdout_bytes, testing::Padding::kept).at(1));
}

// Under F: the batch equals single runs of the whole names, its log read
// back gives every pair it wrote, its undo restores the tree, and its dry
// run predicts it.
// Two readers, a window of three, from the first name on; the batch waits
// for them to read every name they can.
constexpr ReadAheadPlan SMALL_WINDOW{2, 3, 0, false};

int whole_names_batch(Input& in, const std::string& group, bool dry, bool why) {
  FakeOs start;
  start.plan_of_read_ahead = SMALL_WINDOW;
  const std::size_t file_count = in.next() % 10;
  for (std::size_t i = 0; i < file_count; ++i) {
    const std::uint8_t place = in.next();
    const std::uint8_t name = in.next();
    start.files[whole_path_of(place, name)] =
        CONTENTS[(place / 4) % CONTENTS.size()] + "#" + std::to_string(i);
  }
  std::vector<std::string> names;
  std::string list;
  while (in.more() && names.size() < 16) {
    const std::uint8_t place = in.next();
    const std::uint8_t name = in.next();
    names.push_back(whole_path_of(place, name));
    list += names.back() + "\n";
  }
  FakeOs batch = start;
  const std::uint8_t status = run_batch_of(batch, " (+L+F" + group + ")", list);
  FUZZ_CHECK(status == 0 || status == 32);
  FUZZ_CHECK(contents_of(batch) == contents_of(start));
  const auto lines = lines_of(batch.stdout_bytes, testing::Padding::kept);
  FUZZ_CHECK(lines.size() >= names.size() + 2);
  if (why) {
    return 0;  // why lines follow each line: the line-for-line checks are for the rest
  }
  if (dry) {
    FUZZ_CHECK(batch.files == start.files);
    FakeOs real = start;
    run_batch_of(real, " (+L+F" + group.substr(2) + ")", list);
    const auto real_lines = lines_of(real.stdout_bytes, testing::Padding::kept);
    for (std::size_t i = 1; i <= names.size(); ++i) {
      const std::string predicted = testing::as_done(trimmed(lines[i]));
      FUZZ_CHECK(predicted == trimmed(real_lines.at(i)));
    }
    return 0;
  }
  // A name whose extension is right for the verdict's family never changes.
  for (std::size_t i = 1; i <= names.size(); ++i) {
    const std::string line = trimmed(lines[i]);
    const auto arrow = line.find(" changed to ");
    if (arrow == std::string::npos || line.find(" changed to ", arrow + 1) != std::string::npos) {
      continue;
    }
    const std::string old_name = line.substr(0, arrow);
    const std::string new_name = line.substr(arrow + 12);
    const std::string own = old_name.substr(old_name.find_last_of('/') + 1);
    const std::string_view old_extension =
        queltrix::extension_of(own, queltrix::ExtensionAt::last_period);
    const std::string_view new_extension =
        queltrix::extension_of(new_name, queltrix::ExtensionAt::last_period);
    const queltrix::ExtensionFacts old_facts = queltrix::facts_of_extension(old_extension);
    FUZZ_CHECK(old_extension.empty() || old_facts.is_placeholder() ||
               queltrix::standing_under(old_facts, queltrix::facts_of_extension(new_extension)) !=
                   queltrix::Standing::in_family);
  }
  FakeOs single = start;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string expected = whole_single_line(single, group, names[i]);
    const std::string line = trimmed(lines[i + 1]);
    if (!line.starts_with(expected)) {
      std::fprintf(stderr, "batch: %s\nsingle: %s\n", line.c_str(), expected.c_str());
    }
    FUZZ_CHECK(line.starts_with(expected));
  }
  FUZZ_CHECK(batch.files == single.files);
  FakeOs undone = batch;
  run_batch_of(undone, " (+U+F)", batch.stdout_bytes);
  FUZZ_CHECK(undone.files == start.files);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  const std::uint8_t options = in.next();
  std::string group;
  for (const auto& [bit, letter] : {std::pair{0x01, "+N"}, {0x02, "+W"}, {0x04, "+X"}}) {
    if (options & bit) {
      group += letter;
    }
  }
  const bool dry = options & 0x01;
  const bool why = options & 0x02;
  const std::string single_group = group.empty() ? "" : " (" + group + ")";
  const char ending = (options & 0x08) ? '\0' : '\n';
  const std::uint8_t encoding = in.next();
  if (encoding & 0x40) {
    return whole_names_batch(in, group, dry, why);
  }

  FakeOs start;
  start.plan_of_read_ahead = SMALL_WINDOW;
  const std::size_t file_count = in.next() % 12;
  for (std::size_t i = 0; i < file_count; ++i) {
    const std::uint8_t place = in.next();
    const std::uint8_t name = in.next();
    start.files[path_of(place, name)] =
        CONTENTS[(place / 4) % CONTENTS.size()] + (place & 0x80 ? "" : "#" + std::to_string(i));
  }
  std::vector<std::string> names;
  std::string list;
  while (in.more() && names.size() < 24) {
    const std::uint8_t place = in.next();
    const std::uint8_t name = in.next();
    std::string listed = place >= 0xf0 ? ODD_NAMES[name % ODD_NAMES.size()] : path_of(place, name);
    if (ending == '\n' && listed.find('\n') != std::string::npos) {
      listed = "A.DAT";  // in a list of lines it would be two names
    }
    list += listed + ((place & 0x40) ? "\r" : "") + ending;
    if ((place & 0x40) && ending == '\0') {
      listed += '\r';  // a CR is dropped only before LF
    }
    names.push_back(listed);
  }
  list = encoded(list, encoding);

  // The batch, and single runs in the same order on a copy of the tree.
  FakeOs batch = start;
  const std::uint8_t status = run_batch_of(batch, " (+L" + group + ")", list);
  FUZZ_CHECK(status == 0 || status == 32);
  FUZZ_CHECK(batch.open_handles.empty());
  if (batch.stdout_bytes.find(UNCLEAR_LIST) != std::string::npos) {
    // A list whose form its first bytes leave open is refused whole: no
    // name of it is touched, and the run error follows the summary.
    FUZZ_CHECK(status == 32 && batch.stdout_bytes.ends_with("\r\nRun time error number: 024"));
    FUZZ_CHECK(batch.count(testing::Call::open_file) == 0);
    FUZZ_CHECK(batch.files == start.files);
    return 0;
  }
  FUZZ_CHECK(every_line_is_padded(batch.stdout_bytes));
  FUZZ_CHECK(contents_of(batch) == contents_of(start));
  const std::vector<std::string> lines = lines_of(batch.stdout_bytes, testing::Padding::kept);

  FakeOs single = start;
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    std::string line = single_run_line(single, single_group, name);
    for (char& c : line) {
      c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    expected.push_back(line);
  }
  FUZZ_CHECK(batch.files == single.files);
  if (dry) {
    FUZZ_CHECK(batch.files == start.files);
    FUZZ_CHECK(batch.count(testing::Call::rename) == 0);
  }
  if (why) {
    return 0;  // why lines follow each line: the line-for-line checks are for the rest
  }
  // The names' lines, then the summary in one line or two.
  FUZZ_CHECK(lines.size() == names.size() + 2 || lines.size() == names.size() + 3);
  FUZZ_CHECK(summary_of(lines, names.size() + 1)
                 .starts_with("Names: " + std::to_string(names.size()) + ", "));

  if (!dry) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string line = trimmed(lines[i + 1]);
      if (!line.starts_with(expected[i])) {
        std::fprintf(stderr, "batch: %s\nsingle: %s\n", line.c_str(), expected[i].c_str());
      }
      FUZZ_CHECK(line.starts_with(expected[i]));
    }
    // The log undoes the batch.
    FakeOs undone = batch;
    run_batch_of(undone, " (+U" + group + ")", batch.stdout_bytes);
    FUZZ_CHECK(undone.files == start.files);
    // A hand-edited log: lines twice, a line of the undo's own form, a name
    // the batch never gave. Files move only between the names the start and
    // the batch gave them, and the dry run of the undo predicts it.
    std::string edited;
    for (const std::string& line : lines) {
      edited += line + "\r\n";
      if ((encoding & 0x10) && line.find(" changed to ") != std::string::npos) {
        edited += line + "\r\n";
      }
    }
    if (encoding & 0x20) {
      edited += "A.GIF changed to A.DAT\r\nX.DAT changed to X.BAK\r\nD/X changed to D/X.GIF\r\n";
    }
    FakeOs predicted = batch;
    const std::uint8_t dry_status = run_batch_of(predicted, " (+U+N)", edited);
    FUZZ_CHECK(predicted.files == batch.files);
    FakeOs edited_undo = batch;
    const std::uint8_t undo_status = run_batch_of(edited_undo, " (+U)", edited);
    FUZZ_CHECK(contents_of(edited_undo) == contents_of(start));
    // Each file is under a name the start or the batch gave it, or came there
    // along the log's own lines, from NEW to OLD.
    std::map<std::string, std::vector<std::string>> came_from;
    for (const auto& line : lines_of(edited, testing::Padding::dropped)) {
      if (const auto arrow = line.find(" changed to "); arrow != std::string::npos) {
        came_from[line.substr(0, arrow)].push_back(line.substr(arrow + 12));
      }
    }
    for (const auto& [path, held] : edited_undo.files) {
      const auto had = [&, content = held](const FakeOs& tree, const std::string& name) {
        const auto found = tree.files.find(name);
        return found != tree.files.end() && found->second == content;
      };
      std::vector<std::string> names_of_it = {path};
      bool placed = false;
      for (std::size_t i = 0; i < names_of_it.size() && i < 64 && !placed; ++i) {
        placed = had(start, names_of_it[i]) || had(batch, names_of_it[i]);
        for (const std::string& earlier : came_from[names_of_it[i]]) {
          names_of_it.push_back(earlier);
        }
      }
      FUZZ_CHECK(placed);
    }
    FUZZ_CHECK(dry_status == undo_status);
    const auto dry_lines = lines_of(predicted.stdout_bytes, testing::Padding::kept);
    const auto undo_lines = lines_of(edited_undo.stdout_bytes, testing::Padding::kept);
    FUZZ_CHECK(dry_lines.size() >= 2 && undo_lines.size() >= 2);
    for (std::size_t i = 1; i < std::min(dry_lines.size(), undo_lines.size()); ++i) {
      if (trimmed(undo_lines[i]).starts_with("Names:")) {
        break;
      }
      const std::string line = testing::as_done(trimmed(dry_lines[i]));
      if (line != trimmed(undo_lines[i])) {
        std::fprintf(stderr, "dry undo: %s\nundo: %s\n", line.c_str(), undo_lines[i].c_str());
      }
      FUZZ_CHECK(line == trimmed(undo_lines[i]));
    }
    return 0;
  }

  // The dry run predicts the real batch, line for line, for every list.
  FakeOs real = start;
  const std::uint8_t real_status = run_batch_of(real, " (+L" + group.substr(2) + ")", list);
  FUZZ_CHECK(real_status == status);
  const std::vector<std::string> real_lines = lines_of(real.stdout_bytes, testing::Padding::kept);
  for (std::size_t i = 1; i <= names.size(); ++i) {
    const std::string predicted = testing::as_done(trimmed(lines[i]));
    if (predicted != trimmed(real_lines[i])) {
      std::fprintf(stderr, "dry: %s\nreal: %s\n", predicted.c_str(), real_lines[i].c_str());
    }
    FUZZ_CHECK(predicted == trimmed(real_lines[i]));
  }
  std::string summary = summary_of(lines, names.size() + 1);
  summary.replace(summary.find("would be renamed"), 16, "renamed");
  FUZZ_CHECK(summary == summary_of(real_lines, names.size() + 1));
  return 0;
}
