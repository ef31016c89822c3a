// How a list is read before any name of it is taken: its form told by the
// zero bytes of its start when it has no mark, the code page of its writer
// when it is not UTF-8, and the interrupt key while it is awaited. Over the
// host double, whose reads of the list are as short as a test says.
#include "sequence/list_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/host_facts.h"
#include "host/host_services.h"
#include "sequence/program.h"
#include "support/fake_os.h"
#include "support/lines.h"
#include "support/list_run.h"

namespace queltrix {
namespace {

using testing::Call;
using testing::FakeOs;
using testing::lines_of;
using namespace std::string_literals;
using namespace std::string_view_literals;

const std::string GIF = "GIF89a" + std::string(94, 'g');

std::string utf16(std::u16string_view text, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

std::string utf16le(std::u16string_view text) {
  return utf16(text, false);
}

std::string utf16be(std::u16string_view text) {
  return utf16(text, true);
}

struct Read {
  std::vector<std::string> names;
  ListEntry::Kind end = ListEntry::Kind::end;
  bool form_unclear = false;
};

Read read_all(FakeOs& os) {
  ListReader reader(os, 100);
  Read read;
  ListEntry entry;
  while ((entry = reader.next()).kind == ListEntry::Kind::name) {
    read.names.emplace_back(entry.text);
  }
  read.end = entry.kind;
  read.form_unclear = reader.form_unclear();
  return read;
}

// The list read whole, in reads of the given size.
Read read_list(const std::string& bytes, std::size_t block) {
  FakeOs os;
  os.stdin_bytes = bytes;
  os.list_block = block;
  return read_all(os);
}

// Without a mark the zero bytes tell the form; how the bytes arrive (one at
// a time, seven, or all at once) never changes what is read.
TEST(ListForm, ToldByTheZeroBytesOfItsStart) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      // As cmd /u writes: UTF-16LE, CR LF, no mark.
      {utf16le(u"FILE0001.CHK\r\nT\r\nO\r\n"), {"FILE0001.CHK", "T", "O"}},
      {utf16le(u"\u0414\u043E\u043C\\A.DAT\r\n\u4E00a\r\n"),
       {"\xD0\x94\xD0\xBE\xD0\xBC\\A.DAT",
        "\xE4\xB8\x80"
        "a"}},
      {utf16be(u"A.DAT\r\nB.DAT\n"), {"A.DAT", "B.DAT"}},
      // UTF-16 with names ended by NUL: LF is a name's.
      {utf16le(u"FILE0001.CHK\0X\nY\0"sv), {"FILE0001.CHK", "X\nY"}},
      {utf16be(u"FILE0001.CHK\0B\0"sv), {"FILE0001.CHK", "B"}},
      // Bytes ended by NUL, as find -print0 writes them; names of one odd
      // length put every zero at an odd offset, yet far apart.
      {"./A.DAT\0./B.DAT\0./C.DAT\0"s, {"./A.DAT", "./B.DAT", "./C.DAT"}},
      {"FOUND.000/FILE0001.CHK\0X\nY\0"s, {"FOUND.000/FILE0001.CHK", "X\nY"}},
      // Bytes by lines.
      {"A.DAT\r\nB.DAT\n", {"A.DAT", "B.DAT"}},
  };
  for (const auto& [bytes, names] : cases) {
    for (const std::size_t block : {std::size_t{1}, std::size_t{7}, std::size_t{65536}}) {
      const Read read = read_list(bytes, block);
      EXPECT_EQ(read.names, names) << ::testing::PrintToString(bytes) << " in reads of " << block;
      EXPECT_EQ(read.end, ListEntry::Kind::end) << ::testing::PrintToString(bytes);
    }
  }
}

// A start that fits two forms is refused before any name is handed out:
// one-letter names ended by NUL are UTF-16 of one name without a line end.
// The reads are whole units, as UTF-16's writers write them.
TEST(ListForm, AStartThatFitsTwoFormsIsRefused) {
  const std::string cases[] = {
      "t\0o\0"s,                                  // "t" and "o", or "to"
      "./a\0b\0"s,                                // a one-letter name among others
      "\0\n\n\0"s,                                // LF units of both byte orders
      utf16le(u"\u0414\u043E\u043C\n\u0414\n"),   // LF-only lines without ASCII
      utf16le(u"AB") + "\0\0"s + utf16be(u"CD"),  // NUL units, ASCII of both orders
  };
  for (const std::string& bytes : cases) {
    for (const std::size_t block : {std::size_t{2}, std::size_t{65536}}) {
      const Read read = read_list(bytes, block);
      EXPECT_TRUE(read.names.empty())
          << ::testing::PrintToString(bytes) << " in reads of " << block;
      EXPECT_EQ(read.end, ListEntry::Kind::read_error) << ::testing::PrintToString(bytes);
      EXPECT_TRUE(read.form_unclear) << ::testing::PrintToString(bytes);
    }
  }
}

// The start is awaited until its form shows; the interrupt key ends that
// wait like any other, with nothing handed out.
TEST(ListForm, AnInterruptWhileTheStartIsAwaited) {
  FakeOs os;
  os.stdin_bytes = "./A.DAT\0./B.DAT\0"s;
  os.list_interrupted_at = 9;  // after the first name and its NUL
  const Read read = read_all(os);
  EXPECT_TRUE(read.names.empty());
  EXPECT_EQ(read.end, ListEntry::Kind::interrupted);
  EXPECT_FALSE(read.form_unclear);
}

// A list of bytes that is not UTF-8 is the writer's code page, told once by
// the first block with a byte past ASCII and kept for the whole list.
TEST(ListCodePage, AListNotUtf8IsReadInItsWritersCodePage) {
  struct Case {
    std::string bytes;
    std::size_t block;
    std::vector<std::string> names;
    bool decoded;  // through the code page
  };
  const Case cases[] = {
      {"R\xC9"
       "CUP\\A.DAT\nB.DAT\n",
       65536,
       {"R\xC3\x89"
        "CUP\\A.DAT",
        "B.DAT"},
       true},
      // Names of ASCII first, in reads of their own: the page is told later.
      {"A.DAT\nB.DAT\nR\xC9"
       "CUP\\C.DAT\n",
       6,
       {"A.DAT", "B.DAT",
        "R\xC3\x89"
        "CUP\\C.DAT"},
       true},
      // Once told, a later name that would be UTF-8 is read in the page too.
      {"\xC9.DAT\n\xC3\x89.DAT\n", 65536, {"\xC3\x89.DAT", "\xC3\x83\xC2\x89.DAT"}, true},
      // UTF-8: bytes as they stand, a later byte that is not UTF-8 too.
      {"\xC3\x89.DAT\n\xC9.DAT\n", 8, {"\xC3\x89.DAT", "\xC9.DAT"}, false},
      // A character the first block's end cuts is UTF-8 still; bytes there
      // that no later byte can make a character (too long a form) are not.
      {"\xC3\x89.DAT\n", 1, {"\xC3\x89.DAT"}, false},
      {"\xE0\x80\x80.DAT\n", 2, {"\xC3\xA0\xC2\x80\xC2\x80.DAT"}, true},
      // A mark says UTF-8: no page is asked.
      {"\xEF\xBB\xBF\xC9.DAT\n", 65536, {"\xC9.DAT"}, false},
  };
  for (const Case& c : cases) {
    FakeOs os;
    os.list_page = 850;
    os.stdin_bytes = c.bytes;
    os.list_block = c.block;
    EXPECT_EQ(read_all(os).names, c.names) << ::testing::PrintToString(c.bytes);
    EXPECT_EQ(os.count(Call::utf8_of_code_page) > 0, c.decoded)
        << ::testing::PrintToString(c.bytes);
    for (const testing::Request& request : os.requests) {
      if (request.call == Call::utf8_of_code_page) {
        EXPECT_EQ(request.size, 850u);  // the page the host named, for every name
      }
    }
  }
  // A host without a code page reads the bytes as they stand.
  FakeOs os;
  os.stdin_bytes =
      "R\xC9"
      "CUP\\A.DAT\n";
  EXPECT_EQ(read_all(os).names, std::vector<std::string>{"R\xC9"
                                                         "CUP\\A.DAT"});
  EXPECT_EQ(os.count(Call::utf8_of_code_page), 0u);
}

// The host's own conversion. Windows decodes with the page's table and
// keeps no guess for a byte the page cannot decode; POSIX names no page.
TEST(ListCodePage, TheHostsConversion) {
  const auto host = make_host_services(0, nullptr);
  if (!host_reads_lists_in_code_pages()) {
    EXPECT_FALSE(host->list_code_page().has_value());
    return;
  }
  const std::pair<std::uint32_t, std::string> decoded[] = {
      {850, "R\xC3\x89SUM\xC3\x89.DAT"},
      {437, "R\xC3\x89SUM\xC3\x89.DAT"},
  };
  for (const auto& [page, utf8] : decoded) {
    EXPECT_EQ(host->utf8_of_code_page(page, "R\x90SUM\x90.DAT"), utf8) << page;
  }
  EXPECT_EQ(host->utf8_of_code_page(1252, "\xC9t\xE9.dat"), "\xC3\x89t\xC3\xA9.dat");
  // Shift-JIS: a trail byte 5C is no backslash.
  EXPECT_EQ(host->utf8_of_code_page(932, "\x95\x5C\\A.DAT"), "\xE8\xA1\xA8\\A.DAT");
  EXPECT_EQ(host->utf8_of_code_page(932, "A\x81"), "A\xEF\xBF\xBD");
}

using ListRun = testing::ListRunOverTheDouble;

// A list whose form is unclear ends as a list that cannot be read, with a
// line that says why, before any file is touched. One-letter files that the
// misread list would name stay as they are.
TEST_F(ListRun, AListOfUnclearFormIsRefusedBeforeAnything) {
  os.files = {{"t", GIF}, {"o", GIF}};
  for (const std::string command : {" (+L)", " (+L+N)"}) {
    os.stdout_bytes.clear();
    EXPECT_EQ(run(command, "t\0o\0"s), STATUS_RUN_ERROR);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           std::string(BANNER_TEXT),
                           "The list could be UTF-16 or names ended by NUL: nothing was changed",
                           command == " (+L)" ? "Names: 0, renamed: 0, not recognised: 0, "
                                                "not changed: 0, run errors: 0"
                                              : "Names: 0, would be renamed: 0, not recognised: "
                                                "0, not changed: 0, run errors: 0",
                           "",
                           "Run time error number: 024",
                       }));
    EXPECT_EQ(os.count(Call::open_file), 0u);
  }
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+U)", "t\0o\0"s), STATUS_RUN_ERROR);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         std::string(BANNER_TEXT),
                         "The log could be UTF-16 or lines ended by NUL: nothing was changed",
                         "",
                         "Run time error number: 024",
                     }));
  EXPECT_EQ(os.count(Call::rename), 0u);
  EXPECT_EQ(os.files.size(), 2u);
}

// cmd /u's list renames what it names; its log reads back for the undo.
TEST_F(ListRun, AUtf16ListWithoutAMarkAndItsUndo) {
  os.files = {{"FOUND.000/FILE0001.CHK", GIF}, {"t", GIF}, {"o", GIF}};
  EXPECT_EQ(run(" (+L)", utf16le(u"FOUND.000\\FILE0001.CHK\r\n")), STATUS_RENAMED);
  EXPECT_EQ(lines()[1], "FOUND.000\\FILE0001.CHK changed to FOUND.000\\FILE0001.GIF");
  EXPECT_TRUE(os.files.contains("FOUND.000/FILE0001.GIF"));
  EXPECT_EQ(os.count(Call::rename), 1u);
  const std::string log = os.stdout_bytes;
  os.stdout_bytes.clear();
  EXPECT_EQ(run(" (+U)", log), STATUS_RENAMED);
  EXPECT_TRUE(os.files.contains("FOUND.000/FILE0001.CHK"));
}

// A log a batch wrote in the code page of its list reads back in it: the
// directory is entered by its name in UTF-8.
TEST_F(ListRun, ALogInTheWritersCodePageIsUndone) {
  os.list_page = 850;
  os.files = {
      {"R\xC3\x89"
       "CUP/A.GIF",
       GIF}};
  EXPECT_EQ(run(" (+U)",
                "R\xC9"
                "CUP\\A.DAT changed to R\xC9"
                "CUP\\A.GIF\r\n"),
            STATUS_RENAMED);
  EXPECT_EQ(lines()[1],
            "R\xC3\x89"
            "CUP\\A.GIF changed to R\xC3\x89"
            "CUP\\A.DAT");
  EXPECT_TRUE(
      os.files.contains("R\xC3\x89"
                        "CUP/A.DAT"));
}

}  // namespace
}  // namespace queltrix
