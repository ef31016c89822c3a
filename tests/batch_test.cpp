// The batch and the undo over the host double: the list, the lines, the
// summary, the exit status, and what they never do.
#include "sequence/batch.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sequence/list_reader.h"
#include "sequence/program.h"
#include "sequence/undo.h"
#include "support/fake_os.h"
#include "support/lines.h"
#include "support/list_run.h"

namespace queltrix {
namespace {

using testing::Call;
using testing::FakeOs;
using namespace std::string_literals;
using testing::lines_of;

// The three contents are 100 bytes each (6 + 94, 2 + 98 and 100). Length matters: the end-to-end
// tests show a 79-byte file ending in error 018, so a much shorter content would test that error
// instead of the format. TEXT starts with no known signature and stands for a file that is not
// recognised.
const std::string GIF = "GIF89a" + std::string(94, 'g');
const std::string ZIP = "PK" + std::string(98, 'z');
const std::string TEXT = std::string(100, 't');

using BatchOverTheDouble = testing::ListRunOverTheDouble;

// The names a list holds, as its writer meant them, read in the double's
// short reads (seven bytes at a time: units and marks split across reads).
TEST(ListReader, NamesAsTheirWriterMeantThem) {
  // The byte order marks of UTF-16, little-endian and big-endian. What follows them in a case must
  // be in two-byte units of that order.
  const std::string le = "\xFF\xFE";
  const std::string be = "\xFE\xFF";
  // Literals with a NUL inside need the s suffix, or they would end at that NUL. Some are split in
  // two because a hex escape takes every hex digit after it: "\xBFA" would be read as one escape.
  // Empty lines give no name, and one NUL makes the whole list NUL-ended. In the pair case the
  // units are D83D and DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0 9F 98 80 in
  // UTF-8. Half a pair or half a unit becomes U+FFFD, EF BF BD.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"A\r\nB\n\n\nC", {"A", "B", "C"}},
      {"A\rB\nC\r", {"A\rB", "C\r"}},     // a CR only before LF
      {"X\nY\0Z\r\0"s, {"X\nY", "Z\r"}},  // NUL-ended: LF and CR are name bytes
      {"A\nB\0C\n"s, {"A\nB", "C\n"}},
      {"\xEF\xBB\xBF"
       "A.DAT\r\n",
       {"A.DAT"}},
      {le + "A\0\r\0\n\0B\0"s, {"A", "B"}},
      {be + "\0\xE9\0\n"s, {"\xC3\xA9"}},
      {le + "\x3D\xD8\x00\xDE\n\0"s, {"\xF0\x9F\x98\x80"}},  // a surrogate pair
      {le + "\x3D\xD8"
            "A\0"s,
       {"\xEF\xBF\xBD"
        "A"}},                            // a lone surrogate
      {le + "A\0B"s, {"A\xEF\xBF\xBD"}},  // an odd last byte
  };
  for (const auto& [bytes, names] : cases) {
    FakeOs os;
    os.stdin_bytes = bytes;
    ListReader reader(os, 100);
    std::vector<std::string> got;
    // The loop ends at the first entry that is not a name, whether that is the end or a failure,
    // so a failed read would show up as missing names. Each text is copied into a string before
    // the next call.
    for (ListEntry entry; (entry = reader.next()).kind == ListEntry::Kind::name;) {
      got.emplace_back(entry.text);
    }
    EXPECT_EQ(got, names) << ::testing::PrintToString(bytes);
  }
}

// A list as Windows PowerShell writes it: UTF-16 after its mark, one name a
// line.
std::string utf16_list(const std::vector<std::u16string>& names) {
  std::string bytes = "\xFF\xFE";
  for (const std::u16string& name : names) {
    for (const char16_t unit : name + u"\r\n") {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
  }
  return bytes;
}

// UTF-16 that does not decode is shown as U+FFFD and marks its name; a
// U+FFFD the list itself holds is a name's character like any other.
TEST(ListReader, UndecodableUnitsMarkTheirName) {
  const std::string le = "\xFF\xFE";
  const std::string fffd = "\xEF\xBF\xBD";
  const std::pair<std::string, std::vector<std::pair<std::string, bool>>> cases[] = {
      {utf16_list({u"x\xD83D.dat", u"b"}), {{"x" + fffd + ".dat", true}, {"b", false}}},
      {utf16_list({u"\xDE00x", u"\xD83D\xDE00"}),
       {{fffd + "x", true}, {"\xF0\x9F\x98\x80", false}}},
      {utf16_list({u"x\uFFFD.dat"}), {{"x" + fffd + ".dat", false}}},
      {"x" + fffd + ".dat\n", {{"x" + fffd + ".dat", false}}},
      {le + "A\0\n\0B"s, {{"A", false}, {fffd, true}}},         // an odd last byte
      {le + "A\0\n\0\x3D\xD8"s, {{"A", false}, {fffd, true}}},  // a pair cut by the end
      {le + "A\0\x3D\xD8\n\0B\0"s, {{"A" + fffd, true}, {"B", false}}},
  };
  for (const auto& [bytes, names] : cases) {
    FakeOs os;
    os.stdin_bytes = bytes;
    ListReader reader(os, 100);
    std::vector<std::pair<std::string, bool>> got;
    for (ListEntry entry; (entry = reader.next()).kind == ListEntry::Kind::name;) {
      got.emplace_back(entry.text, entry.undecodable);
    }
    EXPECT_EQ(got, names) << ::testing::PrintToString(bytes);
  }
}

TEST_F(BatchOverTheDouble, OneLinePerNameThenTheSummary) {
  os.files = {{"FOUND.000/FILE0001.CHK", GIF},
              {"FOUND.000/FILE0002.CHK", TEXT},
              {"A.DAT", ZIP},
              {"B.GIF", GIF},
              {"C.DAT", GIF},
              {"C.GIF", ZIP}};
  const std::string list =
      "FOUND.000/FILE0001.CHK\r\nFOUND.000\\FILE0002.CHK\n\n\nA.DAT\nB.GIF\nC.DAT\nNONE.DAT\n"s;
  EXPECT_EQ(run(" (+L)", list), STATUS_RUN_ERROR);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "FOUND.000/FILE0001.CHK changed to FOUND.000/FILE0001.GIF",
                         "FOUND.000\\FILE0002.CHK not recognised",
                         "A.DAT changed to A.ZIP",
                         "B.GIF not changed: it already has its extension",
                         "C.DAT not changed: C.GIF exists",
                         "NONE.DAT: Run time error number: 013",
                         "Names: 6, renamed: 2, not recognised: 1, not changed: 2, run errors: 1",
                     }));
  EXPECT_TRUE(os.files.contains("FOUND.000/FILE0001.GIF"));
  EXPECT_TRUE(os.files.contains("A.ZIP"));
  EXPECT_EQ(os.files.at("C.GIF"), ZIP);
  // One directory entered per change of directory, and back at the end.
  EXPECT_EQ(os.count(Call::enter_directory), 4u);
}

// Where names have no case, a file already under its extension in another
// spelling has its own name as the new one: the rename is refused and the
// line says so, in the dry run too; another file under the new name exists.
TEST_F(BatchOverTheDouble, NamesWithoutCaseKnowTheFilesOwnName) {
  const std::map<std::string, std::string> start = {
      {"pic.gif", GIF}, {"b.dat", GIF}, {"B.GIF", ZIP}, {"c.dat", GIF}};
  const std::string list = "pic.gif\nPIC.GIF\nb.dat\nC.DAT\n";
  const std::vector<std::string> expected = {
      std::string(BANNER_TEXT),
      "pic.gif not changed: it already has its extension",
      "PIC.GIF not changed: it already has its extension",
      "b.dat not changed: b.GIF exists",
      "C.DAT changed to C.GIF",
      "Names: 4, renamed: 1, not recognised: 0, not changed: 3, run errors: 0",
  };
  os.names_have_case = false;
  os.files = start;
  run(" (+L+N)", list);
  std::vector<std::string> predicted;
  for (const std::string& line : lines()) {
    predicted.push_back(testing::as_done(line));
  }
  EXPECT_EQ(predicted, expected);
  EXPECT_EQ(os.files, start);

  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+L)", list), STATUS_RENAMED);
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(os.files, (std::map<std::string, std::string>{
                          {"pic.gif", GIF}, {"b.dat", GIF}, {"B.GIF", ZIP}, {"C.GIF", GIF}}));
}

// Where names have no case a directory can still hold two entries of one
// key, as Wine on a Linux file system has them: the dry run follows each
// file by its identity, so that a name an earlier entry frees still reaches
// the entry left there, and a file renamed into a name is read under the
// spelling it was read by, not another entry of that key.
TEST_F(BatchOverTheDouble, DryRunFollowsEntriesThatDifferOnlyInCase) {
  const std::string JPEG = "\xFF\xD8\xFF\xE0\x00\x10JFIF"s + std::string(90, 'j');
  struct Case {
    std::map<std::string, std::string> start;
    std::string list;
    std::vector<std::string> lines;  // as the real run writes them
    std::map<std::string, std::string> after;
  };
  const Case cases[] = {
      {{{"X.DAT", GIF}, {"x.dat", GIF}},
       "X.DAT\nx.dat\n",
       {"X.DAT changed to X.GIF", "x.dat not changed: x.GIF exists",
        "Names: 2, renamed: 1, not recognised: 0, not changed: 1, run errors: 0"},
       {{"X.GIF", GIF}, {"x.dat", GIF}}},
      {{{"X.DAT", GIF}, {"x.dat", JPEG}},
       "X.DAT\nx.dat\nX.DAT\nX.GIF\nx.jpg\n",
       {"X.DAT changed to X.GIF", "x.dat changed to x.JPG", "X.DAT: Run time error number: 013",
        "X.GIF not changed: it already has its extension",
        "x.jpg not changed: it already has its extension",
        "Names: 5, renamed: 2, not recognised: 0, not changed: 2, run errors: 1"},
       {{"X.GIF", GIF}, {"x.JPG", JPEG}}},
      {{{"x.dat", GIF}, {"X.DAT", TEXT}},
       "x.dat\nx.gif\n",
       {"x.dat changed to x.GIF", "x.gif not changed: it already has its extension",
        "Names: 2, renamed: 1, not recognised: 0, not changed: 1, run errors: 0"},
       {{"x.GIF", GIF}, {"X.DAT", TEXT}}},
  };
  os.names_have_case = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    std::vector<std::string> expected = {std::string(BANNER_TEXT)};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    os.files = c.start;
    os.stdout_bytes.clear();
    run(" (+L+N)", c.list);
    std::vector<std::string> predicted;
    for (const std::string& line : lines()) {
      predicted.push_back(testing::as_done(line));
    }
    EXPECT_EQ(predicted, expected);
    EXPECT_EQ(os.files, c.start);

    os.stdout_bytes.clear();
    run(" (+L)", c.list);
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(os.files, c.after);
  }
}

TEST_F(BatchOverTheDouble, EveryLineIsPaddedTo79AndEndsInCrLf) {
  os.files = {{"A.DAT", GIF}};
  EXPECT_EQ(run(" (+L)", "A.DAT\n"), STATUS_RENAMED);
  const std::string line = "A.DAT changed to A.GIF";
  EXPECT_EQ(os.stdout_bytes.substr(BANNER_TEXT.size() + 2, 81),
            line + std::string(79 - line.size(), ' ') + "\r\n");
}

TEST_F(BatchOverTheDouble, AllGoodIsZeroAndAnEmptyListIsJustTheSummary) {
  EXPECT_EQ(run(" (+L)", ""), STATUS_RENAMED);
  EXPECT_EQ(lines().back(),
            "Names: 0, renamed: 0, not recognised: 0, not changed: 0, run errors: 0");
  EXPECT_EQ(os.count(Call::open_file), 0u);
}

TEST_F(BatchOverTheDouble, NamesThatAreRefusedBeforeAnyRequest) {
  os.files = {{"A.DAT", GIF}, {"F", TEXT}};
  os.unsearchable = {"LOCKED"};
  os.directories = {"LOCKED"};
  os.limit_of_paths = 40;
  const std::string list = "CON\n:CI\nA\tB.DAT\n\x1b[2J.DAT\n" + std::string(60, 'L') +
                           "\nMISSING/A.DAT\nF/A.DAT\nLOCKED/A.DAT\n";
  EXPECT_EQ(run(" (+L)", list), STATUS_RUN_ERROR);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "CON: Run time error number: 027",
                         ":CI: Run time error number: 027",
                         "A?B.DAT: Run time error number: 004",
                         "?[2J.DAT: Run time error number: 004",
                         std::string(40, 'L') + ": Run time error number: 004",
                         "MISSING/A.DAT: Run time error number: 009",
                         "F/A.DAT: Run time error number: 009",
                         "LOCKED/A.DAT: Run time error number: 065",
                         "Names: 8, renamed: 0, not recognised: 0, not changed: 0, run errors: 8",
                     }));
  EXPECT_EQ(os.count(Call::open_file), 0u);
  EXPECT_EQ(os.count(Call::read_stdin), 0u);  // the console is never read
}

// Under whole names a name that does not decode, or holds a C1 control
// anywhere, is refused before any request and shown without the control; a
// file really named with U+FFFD is still renamed when it is listed so.
TEST_F(BatchOverTheDouble, WholeNamesThatDoNotDecodeOrHoldAC1Control) {
  const std::string fffd = "\xEF\xBF\xBD";
  os.files = {{"x" + fffd + ".dat", GIF}, {"y\xC2\x85.dat", GIF}, {"d\xC2\x9B/z.dat", GIF}};
  const std::string list =
      utf16_list({u"x\xD83D.dat", u"y\u0085.dat", u"d\u009B/z.dat", u"x\uFFFD.dat"});
  EXPECT_EQ(run(" (+L+F)", list), STATUS_RUN_ERROR);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "x" + fffd + ".dat: Run time error number: 004",
                         "y?.dat: Run time error number: 004",
                         "d?/z.dat: Run time error number: 004",
                         "x" + fffd + ".dat changed to x" + fffd + ".gif",
                         "Names: 4, renamed: 1, not recognised: 0, not changed: 0, run errors: 3",
                     }));
  EXPECT_EQ(os.count(Call::open_file), 1u);
  EXPECT_EQ(os.files.at("y\xC2\x85.dat"), GIF);
  EXPECT_EQ(os.files.at("d\xC2\x9B/z.dat"), GIF);
  // Without whole names a name is 8.3 and such bytes are refused as ever.
  EXPECT_EQ(run(" (+L)", list), STATUS_RUN_ERROR);
  EXPECT_EQ(os.count(Call::rename), 1u);
}

TEST_F(BatchOverTheDouble, WholeNamesWithAC1ControlInOneRun) {
  os.files = {{"y\xC2\x85.dat", GIF}};
  EXPECT_EQ(run(" (+F) y\xC2\x85.dat", ""), STATUS_RUN_ERROR);
  EXPECT_EQ(os.stdout_bytes, std::string(BANNER_TEXT) + "\r\n\r\nRun time error number: 004");
  EXPECT_EQ(os.count(Call::open_file), 0u);
  // A byte that is not UTF-8 is a name's here, as the host has it.
  os.files = {{"l\xE9.dat", GIF}};
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+F) l\xE9.dat", ""), STATUS_RENAMED);
  EXPECT_TRUE(os.files.contains("l\xE9.gif"));
}

// Where whole names are taken as Windows takes them, a name Windows would
// open under another name (its component's last periods and blanks dropped)
// or could not decode is refused before any request, its directory too.
TEST_F(BatchOverTheDouble, WholeNamesWindowsWouldChange) {
  os.windows_names = true;
  os.files = {{"a", GIF}, {"c.dat", GIF}, {"x.dat", GIF}, {"dir/x.dat", GIF}, {"ok.dat", GIF}};
  const std::string list = "a.\nc.dat.\nx.dat \ndir./x.dat\ndir /x.dat\nl\xE9.dat\nok.dat\n";
  EXPECT_EQ(run(" (+L+F)", list), STATUS_RUN_ERROR);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "a.: Run time error number: 004",
                         "c.dat.: Run time error number: 004",
                         "x.dat : Run time error number: 004",
                         "dir./x.dat: Run time error number: 004",
                         "dir /x.dat: Run time error number: 004",
                         "l\xE9.dat: Run time error number: 004",
                         "ok.dat changed to ok.gif",
                         "Names: 7, renamed: 1, not recognised: 0, not changed: 0, run errors: 6",
                     }));
  EXPECT_EQ(os.count(Call::open_file), 1u);
  EXPECT_EQ(os.count(Call::rename), 1u);
}

TEST_F(BatchOverTheDouble, NothingOfARunLeaksIntoTheNext) {
  // A long name then a short one: FILE_NAME and the command text start anew.
  os.files = {{"ABCDEFGH.DAT", GIF}, {"B.DAT", ZIP}};
  EXPECT_EQ(run(" (+L)", "ABCDEFGH.DAT\nB.DAT\n"), STATUS_RENAMED);
  EXPECT_EQ(lines()[1], "ABCDEFGH.DAT changed to ABCDEFGH.GIF");
  EXPECT_EQ(lines()[2], "B.DAT changed to B.ZIP");
  EXPECT_TRUE(os.open_handles.empty());
}

TEST_F(BatchOverTheDouble, DryRunCountsTheNamesItsOwnEntriesWouldTake) {
  os.files = {{"FOO.BAR", GIF}, {"FOO.DAT", GIF}, {"X.GIF", GIF}};
  EXPECT_EQ(run(" (+L+N)", "FOO.BAR\nFOO.DAT\nX.GIF\n"), STATUS_RENAMED);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "FOO.BAR would change to FOO.GIF",
                         "FOO.DAT would not change: FOO.GIF exists",
                         "X.GIF would not change: it already has its extension",
                         "Names: 3, would be renamed: 1, not recognised: 0, not changed: 2, "
                         "run errors: 0",
                     }));
  EXPECT_EQ(os.count(Call::rename), 0u);
}

TEST_F(BatchOverTheDouble, WhyLinesFollowTheFilesLine) {
  os.files = {{"A.DAT", GIF}};
  EXPECT_EQ(run(" (+L+W)", "A.DAT\n"), STATUS_RENAMED);
  ASSERT_EQ(lines().size(), 4u);
  EXPECT_EQ(lines()[1], "A.DAT changed to A.GIF");
  EXPECT_EQ(lines()[2].rfind("Why: GIF", 0), 0u);
  EXPECT_EQ(lines()[3].rfind("Names: 1", 0), 0u);
}

TEST_F(BatchOverTheDouble, ALogThatCannotBeWrittenStopsBeforeTheNextRename) {
  os.files = {{"A.DAT", GIF}, {"B.DAT", GIF}};
  os.stdout_room = BANNER_TEXT.size() + 2 + 81 + 10;  // the second line is cut
  os.files["C.DAT"] = GIF;
  EXPECT_EQ(run(" (+L)", "A.DAT\nB.DAT\nC.DAT\n"), STATUS_RUN_ERROR);
  EXPECT_TRUE(os.files.contains("A.GIF"));
  EXPECT_TRUE(os.files.contains("B.GIF"));  // renamed, then its line failed
  EXPECT_TRUE(os.files.contains("C.DAT"));  // never touched
  EXPECT_EQ(os.count(Call::rename), 2u);
}

TEST_F(BatchOverTheDouble, TheListFromANamedFile) {
  os.files = {{"LIST.TXT", "A.DAT\n"}, {"A.DAT", GIF}};
  EXPECT_EQ(run(" (+L) LIST.TXT", ""), STATUS_RENAMED);
  EXPECT_EQ(lines()[1], "A.DAT changed to A.GIF");
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+L) NOLIST.TXT", ""), STATUS_RUN_ERROR);
  EXPECT_EQ(os.stdout_bytes, std::string(BANNER_TEXT) + "\r\n\r\nRun time error number: 013");
}

TEST_F(BatchOverTheDouble, AReadErrorOnTheListEndsWithARunErrorAfterTheSummary) {
  os.files = {{"A.DAT", GIF}, {"B.DAT", GIF}};
  os.list_read_fails_at = 7;  // inside the second name
  EXPECT_EQ(run(" (+L)", "A.DAT\nB.DAT\n"), STATUS_RUN_ERROR);
  const auto got = lines();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[1], "A.DAT changed to A.GIF");
  EXPECT_EQ(got[2].rfind("Names: 1", 0), 0u);
  EXPECT_EQ(got[4], "Run time error number: 024");
  EXPECT_TRUE(os.files.contains("B.DAT"));
}

TEST_F(BatchOverTheDouble, AnInterruptLeavesTheRestUntouchedAndCountsIt) {
  os.files = {{"A.DAT", GIF}, {"B.DAT", GIF}, {"C.DAT", GIF}};
  // The request comes while the second file is being read.
  int opens = 0;
  os.on_request = [&opens](FakeOs& self, const testing::Request& request) {
    if (request.call == Call::open_file && ++opens == 2) {
      self.interrupt_pending = true;
    }
  };
  // A list file: the rest is counted. Through a pipe it would not be waited
  // for: only the name in hand is.
  os.files["LIST"] = "A.DAT\nB.DAT\nC.DAT\n";
  EXPECT_EQ(run(" (+L) LIST", ""), STATUS_INTERRUPTED);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "A.DAT changed to A.GIF",
                         "Names: 3, renamed: 1, not recognised: 0, not changed: 0, run errors: 0,",
                         "left untouched: 2",
                     }));
  opens = 0;
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+L)", "A.GIF\nB.DAT\nC.DAT\n"), STATUS_INTERRUPTED);
  EXPECT_EQ(lines().back(), "left untouched: 1");
  EXPECT_TRUE(os.files.contains("B.DAT"));
  EXPECT_TRUE(os.files.contains("C.DAT"));
}

// A list typed at a terminal: one line on standard error says how to end
// it; a list from elsewhere gets no word there.
TEST_F(BatchOverTheDouble, AListTypedAtATerminalSaysHowToEndIt) {
  os.files = {{"A.DAT", GIF}};
  os.list_terminal = true;
  EXPECT_EQ(run(" (+L)", "A.DAT\n"), STATUS_RENAMED);
  EXPECT_EQ(os.stderr_bytes,
            "Reading the list from the terminal, one name a line; Ctrl-D ends it\r\n");
  os.list_terminal = false;
  os.stderr_bytes.clear();
  os.files = {{"A.DAT", GIF}};
  run(" (+L)", "A.DAT\n");
  EXPECT_EQ(os.stderr_bytes, "");
}

// The interrupt key while the list is awaited ends the batch there, with
// its summary and 150.
TEST_F(BatchOverTheDouble, AnInterruptWhileTheListIsAwaited) {
  os.files = {{"A.DAT", GIF}, {"B.DAT", GIF}};
  os.list_interrupted_at = 6;
  EXPECT_EQ(run(" (+L)", "A.DAT\nB.DAT\n"), STATUS_INTERRUPTED);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "A.DAT changed to A.GIF",
                         "Names: 1, renamed: 1, not recognised: 0, not changed: 0, run errors: 0,",
                         "left untouched: 0",
                     }));
  EXPECT_TRUE(os.files.contains("B.DAT"));
}

TEST_F(BatchOverTheDouble, ProgressOnlyOnATerminalAndClearedAtTheEnd) {
  os.files = {{"A.DAT", GIF}, {"B.DAT", TEXT}, {"LIST", "A.DAT\nB.DAT\n"}};
  run(" (+L) LIST", "");
  EXPECT_EQ(os.stderr_bytes, "");
  os.files = {{"A.DAT", GIF}, {"B.DAT", TEXT}, {"LIST", "A.DAT\nB.DAT\n"}};
  os.stderr_terminal = true;
  os.clock_step_ms = 60;
  os.stdout_bytes.clear();
  run(" (+L) LIST", "");
  // Cut to the terminal's 80 columns less one.
  const std::string first =
      "\r2 done, 1 renamed, 1 not recognised, 0 not changed, 0 errors, 100% of the list ";
  EXPECT_EQ(os.stderr_bytes.substr(0, first.size()), first);
  EXPECT_EQ(os.stderr_bytes.substr(first.size()), "\r" + std::string(first.size() - 1, ' ') + "\r");
  EXPECT_EQ(os.stdout_bytes.find("done"), std::string::npos);
}

// Lines as logs hold them, and what the split makes of each. The first has the padding and the CR
// that a reader may leave at the end: both are dropped.
TEST(Undo, LoggedRenames) {
  struct Case {
    std::string line;
    std::string old_name, new_name;  // empty: not a rename
  };
  // The second line holds " changed to " three times. Splitting at the first gives the directories
  // "D/" and "B changed to D/", at the third "D/A changed to B changed to D/" and none. Only the
  // middle split has "D/" on both sides, so that one is taken. The line with OTHER/A.GIF has no
  // split with equal directories and records nothing.
  for (const Case& c : std::vector<Case>{
           {"A.DAT changed to A.GIF" + std::string(57, ' ') + "\r", "A.DAT", "A.GIF"},
           {"D/A changed to B changed to D/A changed to B.GIF", "D/A changed to B",
            "D/A changed to B.GIF"},
           {"SUB\\PIC.DAT changed to SUB\\PIC.GIF", "SUB\\PIC.DAT", "SUB\\PIC.GIF"},
           {"A.DAT changed to OTHER/A.GIF", "", ""},
           {"A.DAT would change to A.GIF", "", ""},
           {"A.DAT not changed: A.GIF exists", "", ""},
           {std::string(BANNER_TEXT), "", ""},
           {" changed to A.GIF", "", ""},
           {"Names: 1, renamed: 1, not recognised: 0, not changed: 0, run errors: 0", "", ""},
       }) {
    const auto got = logged_rename(c.line);
    // No result is compared as two empty names, which is how the table marks a line that is not a
    // rename.
    EXPECT_EQ(got ? got->old_name : "", c.old_name) << c.line;
    EXPECT_EQ(got ? got->new_name : "", c.new_name) << c.line;
  }
}

struct UndoRun : BatchOverTheDouble {};

// The log goes in through standard input, banner included, and the banner is passed over. Of the
// five renames the last has no line end and is left out, so four entries count and D.GIF comes
// first. It is missing, which gives 013 and status 32, but the entries after it are still undone.
// C.DAT exists again, so C.GIF keeps its name.
TEST_F(UndoRun, LastEntryFirstNeverReplacing) {
  os.files = {{"A.GIF", GIF}, {"SUB/B.ZIP", ZIP}, {"C.GIF", GIF}, {"C.DAT", TEXT}};
  const std::string log = std::string(BANNER_TEXT) +
                          "\r\nA.DAT changed to A.GIF\r\nSUB/B.DAT changed to SUB/B.ZIP\r\n"
                          "C.DAT changed to C.GIF\r\nD.DAT changed to D.GIF\r\n"
                          "E.DAT changed to E.GIF";  // cut by a kill: not taken
  EXPECT_EQ(run(" (+U)", log), STATUS_RUN_ERROR);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "D.GIF: Run time error number: 013",
                         "C.GIF not changed: C.DAT exists",
                         "SUB/B.ZIP changed to SUB/B.DAT",
                         "A.GIF changed to A.DAT",
                         "Names: 4, renamed: 2, not recognised: 0, not changed: 1, run errors: 1",
                     }));
  EXPECT_EQ(os.files.at("SUB/B.DAT"), ZIP);
  EXPECT_EQ(os.files.at("C.DAT"), TEXT);
  EXPECT_EQ(os.files.at("C.GIF"), GIF);
}

// A log's line is undone only where the batch would have taken both names:
// under whole names as Windows takes them, never one that ends in a period,
// in its directory neither. A line that does not decode is no rename.
TEST_F(UndoRun, WholeNamesWindowsWouldChange) {
  os.windows_names = true;
  os.files = {{"b..gif", GIF}, {"d./e.gif", GIF}, {"f.gif", GIF}, {"g.gif", GIF}};
  const std::string log = std::string(BANNER_TEXT) +
                          "\r\nb. changed to b..gif\r\nd./e.dat changed to d./e.gif\r\n"
                          "f.dat changed to f.gif\r\n";
  EXPECT_EQ(run(" (+U+F)", log), STATUS_RUN_ERROR);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "f.gif changed to f.dat",
                         "d./e.gif: Run time error number: 004",
                         "b..gif: Run time error number: 004",
                         "Names: 3, renamed: 1, not recognised: 0, not changed: 0, run errors: 2",
                     }));
  EXPECT_EQ(os.count(Call::rename), 1u);
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+U+F)", utf16_list({u"g\xD83D.dat changed to g.gif"})), STATUS_RUN_ERROR);
  EXPECT_EQ(lines()[1], "No line of the log records a rename: nothing was changed");
  EXPECT_TRUE(os.files.contains("g.gif"));
}

TEST_F(UndoRun, DryRunAndTheUndoOfTheUndo) {
  os.files = {{"A.GIF", GIF}};
  EXPECT_EQ(run(" (+U+N)", "A.DAT changed to A.GIF\r\n"), STATUS_RENAMED);
  EXPECT_EQ(lines()[1], "A.GIF would change to A.DAT");
  EXPECT_EQ(os.count(Call::rename), 0u);
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+U)", "A.DAT changed to A.GIF\r\n"), STATUS_RENAMED);
  // Copied before the output is cleared, as it is the next run's input. An undo writes its lines
  // in the batch's form, "A.GIF changed to A.DAT", so undoing that log gives A.GIF again.
  const std::string undo_log = os.stdout_bytes;
  EXPECT_TRUE(os.files.contains("A.DAT"));
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+U)", undo_log), STATUS_RENAMED);
  EXPECT_TRUE(os.files.contains("A.GIF"));
}

// Two lines that give one file's name back: the dry run says the second
// would find it taken, as the real undo does.
TEST_F(UndoRun, DryRunFollowsTheNamesItsEarlierEntriesWouldTake) {
  // Taken from the end, A.ZIP gets A.DAT first and A.GIF then finds it taken. The dry run must
  // reach the same result though no A.DAT is on the disk. A name that is only refused leaves the
  // status at 0.
  const std::string log = "A.DAT changed to A.GIF\r\nA.DAT changed to A.ZIP\r\n";
  os.files = {{"A.GIF", GIF}, {"A.ZIP", ZIP}};
  EXPECT_EQ(run(" (+U+N)", log), STATUS_RENAMED);
  const std::vector<std::string> predicted = lines();
  EXPECT_EQ(predicted[2], "A.GIF would not change: A.DAT exists");
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+U)", log), STATUS_RENAMED);
  EXPECT_EQ(lines()[1], "A.ZIP changed to A.DAT");
  EXPECT_EQ(lines()[2], "A.GIF not changed: A.DAT exists");
  EXPECT_EQ(os.files.at("A.DAT"), ZIP);
}

// An interrupt ends the undo after the entry in hand: the entries not yet
// undone are counted as left untouched.
TEST_F(UndoRun, InterruptCountsTheEntriesLeftUntouched) {
  os.files = {{"A.GIF", GIF}, {"B.GIF", GIF}, {"C.GIF", GIF}};
  os.on_request = [](FakeOs& self, const testing::Request& request) {
    // The count already includes the request being made, so this fires on the first rename. That
    // rename is still carried out and logged.
    if (request.call == Call::rename && self.count(Call::rename) == 1) {
      self.interrupt_pending = true;
    }
  };
  EXPECT_EQ(run(" (+U)",
                "A.DAT changed to A.GIF\r\nB.DAT changed to B.GIF\r\n"
                "C.DAT changed to C.GIF\r\n"),
            STATUS_INTERRUPTED);
  // The log came through standard input, yet both remaining entries are counted: to start from the
  // last line, an undo must have read the whole log first. A batch reading its names the same way
  // counts only the one in hand.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "C.GIF changed to C.DAT",
                         "Names: 3, renamed: 1, not recognised: 0, not changed: 0, run errors: 0,",
                         "left untouched: 2",
                     }));
  EXPECT_TRUE(os.files.contains("A.GIF"));
  EXPECT_TRUE(os.files.contains("B.GIF"));
}

TEST_F(UndoRun, UndoWithTheListSettingIsRefused) {
  os.files = {{"A.GIF", GIF}};
  EXPECT_EQ(run(" (+L+U)", "A.DAT changed to A.GIF\r\n"), STATUS_RUN_ERROR);
  EXPECT_EQ(lines()[1], "The settings L and U do not go together: nothing was changed");
  EXPECT_TRUE(os.files.contains("A.GIF"));
  // The refusal comes before the log is read at all, so its content plays no part.
  EXPECT_EQ(os.count(Call::read_list), 0u);
}

}  // namespace
}  // namespace queltrix
