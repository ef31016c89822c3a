// The Windows side's text work: the command line and the names Windows takes
// for devices. Checked on every host.
#include "host/windows_names.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(WindowsCommandLine, At127Characters) {
  const std::u16string line = u"q " + std::u16string(200, u'A');
  EXPECT_EQ(text_of(line), " " + std::string(126, 'A'));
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
  EXPECT_EQ(windows_open_text({"C:FOO.DAT", "C:foo.dat", false, false}), "foo.dat");
  EXPECT_EQ(windows_open_text({"D:\\X.Y", "D:\\x.y", false, true}), "D:\\x.y");
  EXPECT_EQ(windows_open_text({"PI:ANY", "pi:any", true, false}), "pi:any");
}

}  // namespace
}  // namespace queltrix
