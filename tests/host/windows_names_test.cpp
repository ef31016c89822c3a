// The Windows side's text work: the command line and the names Windows takes
// for devices. Checked on every host.
#include "host/windows_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sequence/program.h"
#include "support/fake_os.h"

namespace queltrix {
namespace {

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

std::string text_of(std::u16string_view line) {
  return command_text_from(line.substr(command_text_start(line)), cp437);
}

TEST(WindowsCommandLine, ProgramNameIsSkippedAsTheRuntimeReadsIt) {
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
  EXPECT_EQ(text_of(u"q \u00a0x"), " \xffx");
  EXPECT_EQ(text_of(u"q \xd83d\xde00"), " \xff\xff") << "each half of a pair is a unit";
}

// The whole line arrives: a run keeps 127 characters of it, a batch takes
// its list's path from it uncut.
TEST(WindowsCommandLine, TheWholeLineArrives) {
  const std::u16string line = u"q " + std::u16string(200, u'A');
  EXPECT_EQ(text_of(line), " " + std::string(200, 'A'));
}

TEST(WindowsDeviceNames, LastComponentsWindowsOpensAsDevices) {
  for (const std::string name :
       {"NUL.TXT", "con.dat", "COM1.TXT", "com9", "LPT1.X", "lpt0", "AUX.", "PRN.DOC", "DIR\\CON",
        "A/B/nul.x", "C:CON.X", "CONIN$", "conout$.x", "C:\\TMP\\COM3.DAT"}) {
    EXPECT_TRUE(names_windows_device(name)) << name;
  }
  for (const std::string name : {"CONFIG.SYS", "COM10", "COM", "LPT", "NULL.TXT", "CON\\FILE.DAT",
                                 "XCOM1.TXT", "PRNX", "C:", "FILE0001.CHK"}) {
    EXPECT_FALSE(names_windows_device(name)) << name;
  }
}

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
    os.open_errors = {windows_open_error(code), windows_open_error(code)};
    queltrix::Run run(os);
    EXPECT_EQ(testing::run_to_end(run), STATUS_RUN_ERROR) << code;
    EXPECT_TRUE(os.stdout_bytes.ends_with("Run time error number: " + digits)) << code;
    EXPECT_TRUE(os.files.contains("FOO.BAR")) << code;
  }
}

TEST(WindowsNames, NamesThatWouldReachAStream) {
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
