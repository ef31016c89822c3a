// The Windows side's text work: the command line and the names Windows takes
// for devices. Checked on every host.
#include "host/windows_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence/program.h"
#include "shared/utf8.h"
#include "support/fake_os.h"

namespace queltrix {
namespace {

// Stands in for the host's code page. ASCII units must not pass through it: it would turn a plain
// A into 0xFF, yet the cases below expect A back.
unsigned char cp437(char16_t unit) {
  switch (unit) {
    case u'\u00e9':  // é
      return 0x82;
    case u'\u00a0':  // a code page whose byte would be ASCII is never taken as ASCII
      return 0x41;
    default:
      return 0xFF;
  }
}

// Cuts the program name off first and converts only the rest, as the two functions are meant to be
// used together.
std::string text_of(std::u16string_view line) {
  return command_text_from(line.substr(command_text_start(line)), cp437);
}

TEST(WindowsCommandLine, ProgramNameIsSkippedAsTheRuntimeReadsIt) {
  // The blanks after the name belong to the text, so three spaces stay three. A quoted name ends
  // at its closing quote even with no blank behind it, and an unclosed quote swallows the whole
  // line.
  const std::pair<std::u16string, std::string> cases[] = {
      {u"queltrix pic.dat", " pic.dat"},
      {u"queltrix   pic.dat", "   pic.dat"},
      {u"queltrix\tpic.dat", "\tpic.dat"},
      {u"\"C:\\Program Files\\q.exe\" pic.dat", " pic.dat"},
      {u"\"C:\\Program Files\\q.exe\"pic.dat", "pic.dat"},
      {u"\"unclosed pic.dat", ""},
      {u"queltrix", ""},
      {u"queltrix (+N) pic.dat", " (+N) pic.dat"},
  };
  for (const auto& [line, text] : cases) {
    EXPECT_EQ(text_of(line), text) << text;
  }
}

TEST(WindowsCommandLine, UnitsBeyondAsciiNeverBecomeAscii) {
  EXPECT_EQ(text_of(u"q \uff26OO.DAT"),
            " \xff"
            "OO.DAT")
      << "full-width F is not F";
  EXPECT_EQ(text_of(u"q caf\u00e9.dat"), " caf\x82.dat");
  // The converter answers 0x41 for this unit, which is the letter A, so the expected 0xFF shows
  // that an ASCII answer is turned down.
  EXPECT_EQ(text_of(u"q \u00a0x"), " \xffx");
  EXPECT_EQ(text_of(u"q \xd83d\xde00"), " \xff\xff") << "each half of a pair is a unit";
}

// The whole line arrives: a run keeps 127 characters of it, a batch takes
// its list's path from it uncut.
TEST(WindowsCommandLine, TheWholeLineArrives) {
  const std::u16string line = u"q " + std::u16string(200, u'A');
  EXPECT_EQ(text_of(line), " " + std::string(200, 'A'));
}

// Names as Windows decides them, as handed to it: the last component's part
// before its first period, the blanks before that period dropped.
TEST(WindowsDeviceNames, DecidedAsWindowsDecidesThem) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"NUL.TXT", true},
      {u"con.dat", true},
      {u"COM1.TXT", true},
      {u"com9", true},
      {u"LPT1.X", true},
      {u"lpt0", true},
      {u"AUX.", true},
      {u"PRN.DOC", true},
      {u"nul.tar.gz", true},
      {u"DIR\\CON", true},
      {u"A/B/nul.x", true},
      {u"C:CON.X", true},
      {u"C:\\TMP\\COM3.DAT", true},
      {u"CONIN$", true},
      {u"conout$.x", true},
      // Trailing blanks and periods are dropped, and blanks before the period.
      {u"COM1 ", true},
      {u"COM1 .dat", true},
      {u"nul .txt", true},
      {u"CON  .  ", true},
      {u"AUX. .", true},
      {u"SUB\\PRN . x", true},
      {u"lpt2...", true},
      // Superscript digits count as digits.
      {u"COM\u00B9", true},
      {u"com\u00B2.txt", true},
      {u"LPT\u00B3 .x", true},
      {u"lpt\u00B9", true},
      // A colon ends the part and starts another.
      {u"NUL:", true},
      {u"NUL:.txt", true},
      {u"AB:NUL", true},
      // The devices' own namespace.
      {u"\\\\.\\PhysicalDrive0", true},
      {u"\\\\.\\C:\\X.DAT", true},
      {u"//./pipe/x", true},
      {u"\\\\?\\GLOBALROOT\\Device\\Null", true},
      {u"\\??\\C:\\X.DAT", true},
      // Files.
      {u"CONFIG.SYS", false},
      {u"COM10", false},
      {u"COM", false},
      {u"LPT", false},
      {u"NULL.TXT", false},
      {u"CON\\FILE.DAT", false},
      {u"XCOM1.TXT", false},
      {u"PRNX", false},
      {u"C:", false},
      {u"FILE0001.CHK", false},
      {u" NUL", false},
      {u"a.nul", false},
      {u"CON\\", false},
      {u"CO N", false},
      {u"COM\u2074", false},
      {u"COM\uFF11", false},
      {u"\uFF23ON", false},
      {u"CON\tX", false},
      {u"\\\\?\\UNC\\HOST\\SHARE\\X.DAT", false},
      {u"\\\\HOST\\SHARE\\X.DAT", false},
  };
  for (const auto& [name, device] : cases) {
    EXPECT_EQ(names_windows_device(name), device) << utf8_of(name);
  }
}

// Windows drops the periods and blanks a component ends in, and holds names
// in UTF-16: such whole names are refused, every other one is taken.
TEST(WindowsWholeNames, NamesWindowsWouldChangeOrCannotDecode) {
  const std::pair<std::string, bool> cases[] = {
      {"a.", false},
      {"c.dat.", false},
      {"x.dat ", false},
      {"x ", false},
      {"...", false},
      {"dir.\\x.dat", false},
      {"dir /x.dat", false},
      {"C:\\dir. \\x.dat", false},
      {"COM1 ", false},
      {"x\xE9.dat", false},              // Latin-1, not UTF-8
      {"x\xED\xA0\x80.dat", false},      // a lone surrogate's three bytes
      {"x\xC0\xAE.dat", false},          // an overlong period
      {"x\xF4\x90\x80\x80.dat", false},  // past U+10FFFF
      {"x\xE2\x82.dat", false},          // cut short
      {"a.b", true},
      {".\\a", true},
      {"..\\a", true},
      {"dir\\", true},
      {"C:\\d\\x", true},
      {" lead", true},
      {"\xC3\xA9t\xC3\xA9 2024.bin", true},
      {"\xF0\x9F\x98\x80.dat", true},
      {"COM1 .dat", true},  // a device, which the open refuses
  };
  for (const auto& [name, taken] : cases) {
    EXPECT_EQ(windows_takes_whole_name(name), taken) << name;
  }
}

TEST(WindowsWholeNames, LoneSurrogatesKeepTheirUnitsAndAreNoUtf8) {
  const std::u16string lone_high = u"x\xD83D.dat";
  const std::u16string lone_low = u"x\xDE00.dat";
  for (const std::u16string& wide : {lone_high, lone_low}) {
    const std::string bytes = utf8_of(wide);
    EXPECT_EQ(bytes.find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD";
    EXPECT_FALSE(is_utf8(bytes, false));
    EXPECT_FALSE(windows_takes_whole_name(bytes));
    EXPECT_EQ(utf16_of(bytes), wide) << "the same unit comes back";
  }
  const std::u16string pair = u"x\xD83D\xDE00.dat";
  EXPECT_EQ(utf8_of(pair), "x\xF0\x9F\x98\x80.dat");
  EXPECT_TRUE(is_utf8(utf8_of(pair), false));
}

// The first C: was put there by the name rules, not typed, so it is dropped; the typed D: stays. A
// name marked to be taken as it stands is left whole.
TEST(WindowsOpenText, RelativeUnlessADriveWasWritten) {
  EXPECT_EQ(windows_open_text({"C:foo.dat", false, false}), "foo.dat");
  EXPECT_EQ(windows_open_text({"D:\\x.y", false, true}), "D:\\x.y");
  EXPECT_EQ(windows_open_text({"pi:any", true, false}), "pi:any");
}

// Each Windows error code the open can answer, injected through the double,
// ends the run with the error number of the table; every other code with 024.
TEST(WindowsOpenErrors, EndTheRunWithTheTablesNumber) {
  const std::pair<std::uint32_t, std::string> cases[] = {
      {2, "013"},   {3, "009"},   {4, "014"},   {5, "065"},    {19, "030"},
      {21, "033"},  {32, "065"},  {82, "009"},  {83, "065"},   {110, "013"},
      {128, "065"}, {206, "004"}, {1, "024"},   {6, "024"},    {15, "024"},
      {87, "024"},  {123, "024"}, {161, "024"}, {1920, "024"}, {0xFFFFFFFF, "024"},
  };
  for (const auto& [code, digits] : cases) {
    testing::FakeOs os;
    os.command = " FOO.BAR";
    os.files["FOO.BAR"] = "GIF89a" + std::string(100, '\0');
    // The code is queued twice because too many open files, code 4, makes the capture open once
    // more. With a single entry that second open would find the file and the run would not end
    // with 014.
    os.open_errors = {windows_open_error(code), windows_open_error(code)};
    queltrix::Run run(os);
    EXPECT_EQ(testing::run_to_end(run), STATUS_RUN_ERROR) << code;
    EXPECT_TRUE(os.stdout_bytes.ends_with("Run time error number: " + digits)) << code;
    EXPECT_TRUE(os.files.contains("FOO.BAR")) << code;
  }
}

TEST(WindowsNames, NamesThatWouldReachAStream) {
  // Only a colon in second place, after one drive letter, is harmless. C:AB:S.DAT has a second
  // colon, so it counts.
  for (const auto& [name, stream] : std::vector<std::pair<std::string, bool>>{
           {"AB:S.DAT", true},
           {"PI:x", true},
           {"C:AB:S.DAT", true},
           {"SUB\\A:B", true},
           {":CI", true},
           {"C:FOO.DAT", false},
           {"C:\\DIR\\FOO.DAT", false},
           {"FOO.DAT", false},
       }) {
    EXPECT_EQ(reaches_a_stream(name), stream) << name;
  }
}

TEST(WindowsNames, NtFormOfARenameTarget) {
  EXPECT_EQ(nt_rename_target(u"C:\\D\\PIC.GIF"), u"\\??\\C:\\D\\PIC.GIF");
  EXPECT_EQ(nt_rename_target(u"\\\\HOST\\SHARE\\D\\PIC.GIF"),
            u"\\??\\UNC\\HOST\\SHARE\\D\\PIC.GIF");
  EXPECT_EQ(nt_rename_target(u"\\\\?\\C:\\LONG\\PIC.GIF"), u"\\??\\C:\\LONG\\PIC.GIF");
}

// Code page 437's units for the bytes the console cases use.
char16_t cp437_unit(unsigned char byte) {
  switch (byte) {
    case 0x82:
      return u'\u00e9';  // é
    case 0xC3:
      return u'\u251c';  // ├
    case 0xE2:
      return u'\u0393';  // Γ
    case 0xFF:
      return u'\u00a0';
    default:
      return byte < 0x80 ? byte : u'?';
  }
}

// What the console is handed for bytes written in the given pieces, the
// held rest included.
std::u16string console_text_of(const std::vector<std::string>& writes) {
  ConsoleText text(cp437_unit);
  std::u16string wide;
  for (const std::string& bytes : writes) {
    wide += text.wide_of(bytes);
  }
  return wide + text.rest();
}

TEST(WindowsNames, ConsoleTextIsUtf8DecodedWithTheCodePageForOtherBytes) {
  const std::vector<std::pair<std::string, std::u16string>> cases = {
      {"QUELTRIX\r\n", u"QUELTRIX\r\n"},
      {"\xC3\x89t\xC3\xA9.dat", u"\u00c9t\u00e9.dat"},  // Été.dat
      {"\xE6\x97\xA5.dat", u"\u65e5.dat"},              // 日.dat
      {"\xF0\x9F\x98\x80", u"\U0001F600"},              // a surrogate pair
      {"\x82t\x82", u"\u00e9t\u00e9"},                  // a list's name in 437
      {"\xC3(", u"\u251c("},                            // a lead without its rest
      {"\xC0\x80", u"??"},                              // an overlong NUL
      {"\xED\xA0\x80", u"???"},                         // an encoded surrogate
      {"\xF4\x90\x80\x80", u"????"},                    // past U+10FFFF
      {"\xFF", u"\u00a0"},
  };
  for (const auto& [bytes, wide] : cases) {
    EXPECT_EQ(console_text_of({bytes}), wide) << bytes;
  }
}

// A character cut across two writes reaches the console whole, wherever the
// cut falls; one whose rest never comes is shown byte by byte at the end.
TEST(WindowsNames, ConsoleTextHoldsASequenceCutAcrossWrites) {
  const std::string line = "\xC3\x89t\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80\r\n";
  const std::u16string whole = u"\u00c9t\u00e9 \u65e5 \U0001F600\r\n";
  for (std::size_t cut = 0; cut <= line.size(); ++cut) {
    EXPECT_EQ(console_text_of({line.substr(0, cut), line.substr(cut)}), whole) << cut;
  }
  ConsoleText text(cp437_unit);
  EXPECT_EQ(text.wide_of("name \xE2\x94"), u"name ");
  EXPECT_EQ(text.rest(), u"\u0393?");
  EXPECT_EQ(text.rest(), u"");
  EXPECT_EQ(text.wide_of("\xC3"), u"");
  EXPECT_EQ(text.wide_of("\r\n"), u"\u251c\r\n");  // the rest did not come
}

}  // namespace
}  // namespace queltrix
