/*
 * Checks, against a fake host, how a typed file name is resolved, how an 80-byte header is matched
 * to a file type, and how that header is read from a file or device. Resolution and matching are
 * called directly, each on small tables of cases. The capture tests go through the Capture
 * fixture, which turns a command into a file name in the run's data area and then lets
 * CAPTURE_HEADER fill HEADER or end the run. Outcomes are read from three places: the data area,
 * the fake's standard output, and its log of requests. Faults have to be set on the fake before
 * the capture starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "identify/header_capture.h"
#include "identify/name_rules.h"
#include "identify/signature_table.h"
#include "sequence/program.h"
#include "shared/letters.h"
#include "support/fake_os.h"

namespace queltrix {
namespace {

using testing::Call;
using testing::FakeOs;
using namespace std::string_literals;

// ---- name rules -------------------------------------------------------------

std::string swap_slashes(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// The limits are eight characters and a three-character extension, so nine letters or ".TXTX" is
// refused. Neighbours in the accepted table mark the edges: "SUB/" passes but "A/." does not,
// "/FOO" passes but "A//B" does not, and "F?O" passes where "F*O" fails. A dot inside a directory
// name ("SUB.DIR/X") is refused, although "../X" is accepted.
TEST(ResolveName, RefusedNames) {
  FakeOs os;
  for (const std::string name :
       {"ABCDEFGHI", "ABCDEFGH.TXTX", "X.Y.Z", "A.B.",    ".X",     "..",     "A//B",
        "SUB.DIR/X", "1:FOO",         "::",    "F*O",     "F+O",    "F,O",    "F;O",
        "F=O",       "F[O",           "F\"O",  "F\x01O",  "F\x80O", "F\xffO", "",
        "/.",        "A/.",           "//",    "A:X.Y.Z", "A:.X",   "C:/A//B"}) {
    for (const std::string& form : {name, swap_slashes(name)}) {
      EXPECT_EQ(RESOLVE_NAME(form, os).kind, Resolution::Kind::refused) << form;
    }
  }
}

// A path without a drive letter gains the current drive, here C. The length limit does not reach
// directories, as LONGDIRECTORYNAME shows. A closing colon is dropped from "FOO:" but kept in
// "A:FOO:". COM1.TXT and A:CON are paths, because an extension or a drive letter keeps a device
// name from being taken as the device.
TEST(ResolveName, AcceptedNamesBecomeTheirFinalForm) {
  FakeOs os;
  const std::pair<std::string, std::string> cases[] = {
      {"ABCDEFGH.TXT", "C:ABCDEFGH.TXT"},
      {"FOO.", "C:FOO."},
      {"../X", "C:../X"},
      {"/FOO", "C:/FOO"},
      {"SUB/", "C:SUB/"},
      {"A/B", "C:A/B"},
      {"F?O", "C:F?O"},
      {"LONGDIRECTORYNAME/F.X", "C:LONGDIRECTORYNAME/F.X"},
      {"foo.dat", "C:FOO.DAT"},
      {"a:foo.bat", "A:FOO.BAT"},
      {"a:sub/x.y", "A:SUB/X.Y"},
      {"FOO:", "C:FOO"},
      {"A:FOO:", "A:FOO:"},
      {"A:", "A:"},
      {"COM1.TXT", "C:COM1.TXT"},
      {"A:CON", "A:CON"},
      {"./x/../y.z", "C:./X/../Y.Z"},
  };
  for (const auto& [name, upper_cased] : cases) {
    for (const bool backslashes : {false, true}) {
      const std::string form = backslashes ? swap_slashes(name) : name;
      const Resolution resolved = RESOLVE_NAME(form, os);
      ASSERT_EQ(resolved.kind, Resolution::Kind::open_name) << form;
      std::string typed = resolved.open_name.typed_form;
      // The table is in upper case while the resolved form keeps the letters as typed, so
      // "C:foo.dat" has to be raised before it can equal "C:FOO.DAT".
      std::transform(typed.begin(), typed.end(), typed.begin(), upper_case);
      EXPECT_EQ(typed, backslashes ? swap_slashes(upper_cased) : upper_cased);
      EXPECT_FALSE(resolved.open_name.as_it_stands);
    }
  }
}

// Only the drive letter is raised to upper case; the directory, name and extension keep their
// case.
TEST(ResolveName, TypedFormKeepsTheLettersAsTyped) {
  FakeOs os;
  const Resolution resolved = RESOLVE_NAME("c:Dir/foo.Dat", os);
  EXPECT_EQ(resolved.open_name.typed_form, "C:Dir/foo.Dat");
}

// Drives count from 1, so 4 is D. X.Y.Z is refused and still raises the count to 2, which shows
// that the drive is asked before the name's form is judged. The four names after it leave the
// count alone: one has a drive, one is a device, one passes through and one has a bad prefix.
TEST(ResolveName, CurrentDriveIsAskedOnlyForAPathWithoutDriveLetter) {
  FakeOs os;
  os.drive = 4;
  EXPECT_EQ(RESOLVE_NAME("x.y", os).open_name.typed_form, "D:x.y");
  EXPECT_EQ(os.count(Call::current_drive), 1u);
  RESOLVE_NAME("X.Y.Z", os);
  EXPECT_EQ(os.count(Call::current_drive), 2u);
  for (const char* name : {"A:X", "NUL", "PI:X", "1:X"}) {
    RESOLVE_NAME(name, os);
  }
  EXPECT_EQ(os.count(Call::current_drive), 2u);
}

// Letter case and one closing colon are ignored in the lookup, so "lpt1:" finds LPT1. A leading
// colon belongs to the name itself, as in ":CO".
TEST(ResolveName, DeviceNames) {
  FakeOs os;
  const std::pair<std::string, std::string> cases[] = {
      {"NUL", "NUL"},
      {"nul:", "NUL"},
      {"PRN", "PRN"},
      {"LPT1", "LPT1"},
      {"lpt1:", "LPT1"},
      {":CO", ":CO"},
      {"CON", "CON"},
      {"con", "CON"},
      {":ci", ":CI"},
      {"Aux", "AUX"},
      {"POINTER$:", "POINTER$"},
      {"clock$", "CLOCK$"},
  };
  for (const auto& [name, entry] : cases) {
    const Resolution resolved = RESOLVE_NAME(name, os);
    ASSERT_EQ(resolved.kind, Resolution::Kind::device) << name;
    EXPECT_EQ(resolved.device->name, entry);
  }
  EXPECT_EQ(RESOLVE_NAME("PRN", os).device->directions, Directions::out_only);
}

// The same '*' and second dot would refuse a path. Here they are accepted, and even the case of
// the prefix is left alone.
TEST(ResolveName, PassThroughNamesStayAsTheyStand) {
  FakeOs os;
  const Resolution resolved = RESOLVE_NAME("pI:some*Thing.x.y", os);
  ASSERT_EQ(resolved.kind, Resolution::Kind::open_name);
  EXPECT_TRUE(resolved.open_name.as_it_stands);
  EXPECT_EQ(resolved.open_name.typed_form, "pI:some*Thing.x.y");
  EXPECT_FALSE(RESOLVE_NAME("PI:", os).open_name.as_it_stands);  // three characters: a path
}

// ---- signatures --------------------------------------------------------------

std::string record(std::initializer_list<std::pair<std::size_t, std::string>> parts) {
  // The filler 0x07 is neither a space nor part of a mark, so only the given parts can match.
  // Positions count from 1: {7, "JFIF"} starts at offset 6. The length stays 80 as long as each
  // part ends within the record.
  std::string bytes(80, '\x07');
  for (const auto& [position, text] : parts) {
    bytes.replace(position - 1, text.size(), text);
  }
  return bytes;
}

std::string extension_for(const std::string& header) {
  DataArea area;
  prepare_data_area(area);
  std::copy(header.begin(), header.end(), area.HEADER.begin());
  const Signature* match = try_signatures(area);
  // The two results must agree: without a match NEW_EXT is still three spaces, and with one it has
  // been filled in.
  EXPECT_EQ(match == nullptr, as_text(area.NEW_EXT) == "   ");
  return match ? std::string(as_text(area.NEW_EXT)) : "";
}

// Under the extended table each of the eight's verdicts is checked by its
// format's own header. (A test, not a static_assert: a sanitizer's build
// does not take function addresses as constants.)
TEST(Signatures, EachIsCheckedByItsOwnHeader) {
  for (const Signature& signature : SIGNATURE_TABLE) {
    EXPECT_NE(signature.holds_together, nullptr) << signature.extension;
  }
}

// Marks are matched by exact case, so "gif89a" and "MTHD" give nothing. The fourth letter after
// RIFF's AVI is not looked at: "AVI " and "AVIX" both give AVI. Where a record carries the marks
// of two types, the one at its start wins, as with PK over JFIF at position 7. The JPG rows need
// the s suffix because a plain literal would end at the zero byte, and \x45 stands for E because
// "\x10E" would be read as a single escape.
TEST(Signatures, EachTypeAndTheOrderOfTies) {
  const std::pair<std::string, std::string> cases[] = {
      {record({{1, "PK\x03\x04"}}), "ZIP"},
      {record({{1, "GIF87a"}}), "GIF"},
      {record({{1, "GIF89a"}}), "GIF"},
      {record({{1, "gif89a"}}), ""},
      {record({{1, "\xff\xd8\xff\xe0\x00\x10JFIF"s}}), "JPG"},
      {record({{1, "\xff\xd8\xff\xe0\x00\x10\x45xif"s}}), ""},
      {record({{1, "MZ"}}), "EXE"},
      {record({{1,
                "RIFF\x01\x02\x03\x04"
                "AVI "}}),
       "AVI"},
      {record({{1,
                "RIFF\x01\x02\x03\x04"
                "AVIX"}}),
       "AVI"},
      {record({{1, "BM"}}), "BMP"},
      {record({{1, "RIFF\x01\x02\x03\x04WAVE"}}), "WAV"},
      {record({{1, "RIFF\x01\x02\x03\x04RMID"}}), ""},
      {record({{1, "MThd"}}), "MID"},
      {record({{1, "MTHD"}}), ""},
      {record({{1, "PK"}, {7, "JFIF"}}), "ZIP"},
      {record({{1, "MZ"}, {9, "AVI"}}), "EXE"},
      {record({{1, "BM"}, {9, "WAVE"}}), "BMP"},
      {record({{1, "ZM"}}), ""},
      {record({{1, "KP"}}), ""},
      {std::string(80, ' '), ""},
  };
  for (const auto& [header, extension] : cases) {
    EXPECT_EQ(extension_for(header), extension) << header.substr(0, 12);
  }
}

// ---- header capture ----------------------------------------------------------

// Runs the capture alone, as the driver's step 4 would.
struct Capture {
  // Declared before run because members are constructed in this order and run is built from os.
  FakeOs os;
  queltrix::Run run{os};
  std::optional<std::uint8_t> ended;  // exit status when the run ended inside

  // Goes as far as having the file name in the data area. The area is prepared first and the
  // argument is taken into it last.
  void start(const std::string& command) {
    os.command = command;
    CAPTURE_COMMAND_TEXT(os.command, run.COMMAND_TEXT, run.options);
    prepare_data_area(run.area);
    TAKE_ARGUMENT(run.COMMAND_TEXT, run.area.FILE_NAME);
  }
  void capture(const std::string& command) {
    start(command);
    CAPTURE_HEADER(run);
    ended = run.ending;
  }
  std::string header() const { return std::string(as_text(run.area.HEADER)); }
  std::string error_message() const {
    const auto at = os.stdout_bytes.find("\r\nRun time error number: ");
    // The text searched for is 25 characters long, CR and LF included, so what is returned starts
    // at the digits. It runs to the end of the output, so a comparison with "013" also shows that
    // nothing was printed after it. No message gives an empty string.
    return at == std::string::npos ? "" : os.stdout_bytes.substr(at + 25);
  }
};

TEST(HeaderCapture, FileOfARecordOrMoreGivesItsFirst80Bytes) {
  // The sizes sit on both sides of one record (80) and of the largest read (4096).
  for (const std::size_t size : {80u, 81u, 4095u, 4096u, 4097u, 10000u}) {
    Capture c;
    std::string content;
    for (std::size_t i = 0; i < size; ++i) {
      // As 7 is odd, the values do not repeat within 256 bytes, so a header taken from the wrong
      // offset would differ.
      content += static_cast<char>(i * 7 % 256);
    }
    c.os.files["DATA.BIN"] = content;
    c.capture(" DATA.BIN");
    EXPECT_FALSE(c.ended);
    EXPECT_EQ(c.header(), content.substr(0, 80));
    EXPECT_EQ(c.run.area.INFILE.OPEN_STATE, OpenState::closed);
    EXPECT_TRUE(c.os.open_handles.empty());
  }
}

TEST(HeaderCapture, RequestBudgetForAFile) {
  Capture c;
  c.os.files["BIG"] = std::string(100000, 'z');
  c.capture(" BIG");
  // The whole sequence is compared, so one extra request fails the test. A single read is enough
  // even for 100000 bytes.
  EXPECT_EQ(c.os.file_requests(),
            (std::vector<Call>{Call::current_drive, Call::open_file, Call::read, Call::close}));
  // A host whose open does not tell the size: the capture seeks for it.
  Capture sought;
  sought.os.files["BIG"] = std::string(100000, 'z');
  sought.os.open_gives_size = false;
  sought.capture(" BIG");
  EXPECT_EQ(sought.os.file_requests(),
            (std::vector<Call>{Call::current_drive, Call::open_file, Call::seek_to_end,
                               Call::seek_to_start, Call::read, Call::close}));
  EXPECT_EQ(sought.header(), std::string(80, 'z'));
  for (const auto& request : c.os.requests) {
    if (request.call == Call::read) {
      EXPECT_LE(request.size, 4096u);
    }
  }
}

TEST(HeaderCapture, TooManyOpenFilesRaisesTheLimitAndOpensOnceMore) {
  Capture c;
  c.os.files["F"] = std::string(80, 'a');
  // Each entry fails one open in turn. With one entry the second open succeeds; with two, as
  // below, the run ends with 014 and no third open is tried.
  c.os.open_errors = {OS_TOO_MANY_OPEN_FILES};
  c.capture(" F");
  EXPECT_FALSE(c.ended);
  EXPECT_EQ(c.os.count(Call::open_file), 2u);
  EXPECT_EQ(c.os.count(Call::raise_handle_limit), 1u);
  EXPECT_EQ(c.header(), std::string(80, 'a'));

  Capture still;
  still.os.files["F"] = "";
  still.os.open_errors = {OS_TOO_MANY_OPEN_FILES, OS_TOO_MANY_OPEN_FILES};
  still.capture(" F");
  EXPECT_EQ(still.error_message(), "014");
  EXPECT_EQ(still.os.count(Call::open_file), 2u);
}

// Codes without an entry of their own, such as 1, 6 and 999, fall to 024. OS_INVALID_HANDLE gives
// 065, so it cannot be the number 6 here.
TEST(HeaderCapture, OpenErrorTable) {
  const std::pair<std::uint16_t, std::string> cases[] = {
      {OS_FILE_NOT_FOUND, "013"},
      {OS_OPEN_FAILED, "013"},
      {OS_PATH_NOT_FOUND, "009"},
      {OS_CANNOT_MAKE_ENTRY, "009"},
      {OS_ACCESS_DENIED, "065"},
      {OS_SHARING_VIOLATION, "065"},
      {OS_CRITICAL_ERROR_FAIL, "065"},
      {OS_INVALID_HANDLE, "065"},
      {OS_WRITE_PROTECTED, "030"},
      {OS_DRIVE_NOT_READY, "033"},
      {OS_NAME_TOO_LONG, "004"},
      {1, "024"},
      {6, "024"},
      {999, "024"},
  };
  for (const auto& [code, digits] : cases) {
    Capture c;
    c.os.open_errors = {code};
    c.capture(" F");
    EXPECT_EQ(c.ended, STATUS_RUN_ERROR) << code;
    EXPECT_EQ(c.error_message(), digits) << code;
    EXPECT_EQ(c.os.count(Call::close), 0u) << "a failed open leaves nothing open";
  }
}

// The second byte has two encodings. After '3' it is a digit character, but after '9' it is the
// run time error number as a raw byte: 9 for error 009 and 65 for 065.
TEST(HeaderCapture, FileStatusOfAFailure) {
  const std::tuple<std::uint16_t, char, char> cases[] = {
      {OS_FILE_NOT_FOUND, '3', '5'}, {OS_PATH_NOT_FOUND, '9', 9}, {OS_ACCESS_DENIED, '9', 65}};
  for (const auto& [code, first, second] : cases) {
    Capture c;
    c.os.open_errors = {code};
    c.capture(" F");
    EXPECT_EQ(c.run.area.INFILE.FILE_STATUS[0], first);
    EXPECT_EQ(c.run.area.INFILE.FILE_STATUS[1], second);
  }
}

// One to 79 bytes is an error, and the part that was read does not reach HEADER, which stays all
// spaces. Zero bytes is plain end of file: the same blank header, but the run goes on.
TEST(HeaderCapture, ShortAndEmptyFiles) {
  for (const std::size_t size : {1u, 79u}) {
    Capture c;
    c.os.files["S"] = std::string(size, 'G');
    c.capture(" S");
    EXPECT_EQ(c.error_message(), "018");
    EXPECT_EQ(c.header(), std::string(80, ' '));
    EXPECT_EQ(c.os.count(Call::close), 1u) << "the run's end closes the file";
    EXPECT_TRUE(c.os.open_handles.empty());
  }
  Capture empty;
  empty.os.files["E"] = "";
  empty.capture(" E");
  EXPECT_FALSE(empty.ended);
  EXPECT_EQ(empty.header(), std::string(80, ' '));
  EXPECT_EQ(empty.run.area.INFILE.FILE_STATUS[0], '0');  // set again by the close
}

// Whatever fails after the open, the file is closed exactly once, and a close that itself fails is
// not tried again. A read that falls short gives 024, unlike the 018 of a file smaller than a
// record.
TEST(HeaderCapture, FailedRequestsAfterTheOpen) {
  const std::pair<std::function<void(FakeOs&)>, std::string> cases[] = {
      {[](FakeOs& os) {
         // Without this the open would supply the size and no seek would be made, so the failure
         // set on the next line would not be reached.
         os.open_gives_size = false;
         os.seek_to_end_fails = true;
       },
       "024"},
      {[](FakeOs& os) {
         os.open_gives_size = false;
         os.seek_to_start_fails = true;
       },
       "024"},
      {[](FakeOs& os) { os.read_fails = true; }, "024"},
      {[](FakeOs& os) { os.read_shortfall = 30; }, "024"},
      {[](FakeOs& os) { os.close_fails = true; }, "023"},
  };
  for (const auto& [arrange, digits] : cases) {
    Capture c;
    c.os.files["F"] = std::string(100, 'q');
    arrange(c.os);
    c.capture(" F");
    EXPECT_EQ(c.error_message(), digits);
    EXPECT_TRUE(c.os.open_handles.empty());
    EXPECT_EQ(c.os.count(Call::close), 1u) << digits;
  }
}

TEST(HeaderCapture, SizePast4GiBStillReadsTheFirstRecord) {
  Capture c;
  c.os.files["HUGE"] = "MThd" + std::string(5000, 'm');
  // The low 32 bits of this size are 10. Held in 32 bits, the file would look shorter than a
  // record and be refused.
  c.os.reported_size = (std::uint64_t{1} << 32) + 10;
  c.capture(" HUGE");
  EXPECT_FALSE(c.ended);
  EXPECT_EQ(c.header().substr(0, 4), "MThd");
}

TEST(HeaderCapture, NameIsCutAtSpaceNulAnd65Characters) {
  Capture c;
  c.capture(" REPORT.DAT OLD.DAT");
  ASSERT_EQ(c.os.count(Call::open_file), 1u);
  // Request 0 is the question for the current drive, so the open is request 1.
  EXPECT_EQ(c.os.requests[1].text, "C:REPORT.DAT");

  Capture long_name;
  // This makes 60 + 12 = 72 characters. The cut at 65 leaves the 60 letters and "/ABCD", and the
  // drive is added after the cut, so "C:" does not count towards the 65.
  const std::string seventy = std::string(60, 'd') + "/ABCDEFGH.IJ";
  long_name.capture(" " + seventy);
  ASSERT_EQ(long_name.os.count(Call::open_file), 1u);
  EXPECT_EQ(long_name.os.requests[1].text, "C:" + seventy.substr(0, 65));
}

TEST(HeaderCapture, BadNamesAskNothingButTheDrive) {
  for (const std::string command : {"", " X.Y.Z", " 1:FOO"}) {
    Capture c;
    c.capture(command);
    EXPECT_EQ(c.error_message(), "004");
    EXPECT_EQ(c.os.count(Call::open_file), 0u);
    // X.Y.Z asks for the drive before it is refused and 1:FOO does not, so the loop accepts a log
    // with or without that request.
    for (const Call call : c.os.file_requests()) {
      EXPECT_EQ(call, Call::current_drive);
    }
  }
}

// The refusal comes from the device's direction alone, before any file request. The status '3',
// '7' goes with message 137.
TEST(HeaderCapture, OutOnlyDevicesAreRefused) {
  for (const std::string name : {"PRN", "prn:", "LPT1", "lpt1:", ":CO", "SCREEN$"}) {
    Capture c;
    c.capture(" " + name);
    EXPECT_EQ(c.error_message(), "137") << name;
    EXPECT_EQ(c.run.area.INFILE.FILE_STATUS[0], '3');
    EXPECT_EQ(c.run.area.INFILE.FILE_STATUS[1], '7');
    EXPECT_TRUE(c.os.file_requests().empty());
  }
}

// NUL reads like an empty file: a blank header and no error. It makes no request, and the run is
// not marked as examined.
TEST(HeaderCapture, NulIsEndOfFile) {
  for (const std::string name : {"NUL", "nul", "Nul:"}) {
    Capture c;
    c.capture(" " + name);
    EXPECT_FALSE(c.ended);
    EXPECT_EQ(c.header(), std::string(80, ' '));
    EXPECT_TRUE(c.os.file_requests().empty());
    EXPECT_FALSE(c.run.examined);
  }
}

TEST(HeaderCapture, ConsoleReadsALineOfStandardInput) {
  Capture c;
  c.os.stdin_bytes = "GIF89a\r\nnext line";
  c.capture(" CON");
  // The line ends at the CR, and spaces fill it from 6 characters to 80; "next line" is not taken.
  EXPECT_EQ(c.header(), "GIF89a" + std::string(74, ' '));
  EXPECT_EQ(c.os.stdout_bytes, "\r\n\n");
  EXPECT_FALSE(c.run.examined) << "a device is never renamed";

  // Characters past the 80th are still read up to the end of the line but not kept: 100 letters
  // and the 0x1A make 101 reads.
  Capture long_line;
  long_line.os.stdin_bytes = std::string(100, 'L') + "\x1a" + "rest";
  long_line.capture(" :CI");
  EXPECT_EQ(long_line.header(), std::string(80, 'L'));
  EXPECT_EQ(long_line.os.count(Call::read_stdin), 101u) << "the line ends at 0x1A";
}

TEST(HeaderCapture, ConsoleTakesWhatTheCommandTextLeftFirst) {
  Capture c;
  // The 4 characters of " CON" and 77 spaces put "MThd rest" at offset 81 of the command. What
  // stands there answers the console read, so standard input is not touched and nothing is echoed.
  c.capture(" CON" + std::string(77, ' ') + "MThd rest");
  EXPECT_EQ(c.header(), "MThd rest" + std::string(71, ' '));
  EXPECT_EQ(c.os.count(Call::read_stdin), 0u);
  EXPECT_EQ(c.os.stdout_bytes, "");
}

// These names are known as devices, yet the run ends with 027 and no file open is asked for. The
// next test sets device_opens to get past this point.
TEST(HeaderCapture, OpenedDevicesOnThisHostAreRefused) {
  for (const std::string name : {"AUX", "COM1", "COM2", "RDR", "KBD$", "CLOCK$"}) {
    Capture c;
    c.capture(" " + name);
    EXPECT_EQ(c.error_message(), "027") << name;
    EXPECT_EQ(c.os.count(Call::open_file), 0u);
  }
}

// A device is treated more mildly than a file. Four bytes are padded with spaces where a file
// would give 018, and a failed read leaves a blank header where a file would give 024.
TEST(HeaderCapture, DeviceReadWhenTheHostHasTheDevice) {
  Capture c;
  c.os.device_opens = true;
  c.os.device_bytes = "PK\x03\x04";
  c.capture(" COM1");
  EXPECT_FALSE(c.ended);
  EXPECT_EQ(c.header(), std::string("PK\x03\x04") + std::string(76, ' '));
  EXPECT_EQ(c.os.count(Call::close), 0u) << "a device's handle stays open";

  Capture failing;
  failing.os.device_opens = true;
  failing.os.device_read_fails = true;
  failing.capture(" AUX");
  EXPECT_FALSE(failing.ended);
  EXPECT_EQ(failing.header(), std::string(80, ' '));
}

TEST(HeaderCapture, PassThroughNamesAreReadAsAStream) {
  const std::pair<std::size_t, std::string> cases[] = {{200, ""}, {79, "018"}, {0, ""}};
  for (const auto& [size, digits] : cases) {
    Capture c;
    // The file is stored under its full name, prefix included, because a pass-through name gets no
    // drive in front.
    c.os.files["PI:stream"] = std::string(size, 'p');
    c.capture(" PI:stream");
    EXPECT_EQ(c.error_message(), digits);
    // The size is not sought for a stream, so the read alone has to tell a full record, a short
    // one (018) and an empty stream (no error).
    EXPECT_EQ(c.os.count(Call::seek_to_end), 0u);
    if (size >= 80) {
      EXPECT_EQ(c.header(), std::string(80, 'p'));
    }
  }
}

TEST(HeaderCapture, InterruptAfterTheOpenEndsTheRunAndClosesTheFile) {
  Capture c;
  c.os.files["F"] = std::string(80, 'f');
  // The interrupt is set while the open is being requested. The open still completes, and the key
  // is noticed before the first read, which is why one close and no read are expected.
  c.os.on_request = [](FakeOs& os, const testing::Request& request) {
    if (request.call == Call::open_file) {
      os.interrupt_pending = true;
    }
  };
  c.capture(" F");
  EXPECT_EQ(c.ended, STATUS_INTERRUPTED);
  EXPECT_EQ(c.os.count(Call::read), 0u);
  EXPECT_EQ(c.os.count(Call::close), 1u);
  EXPECT_TRUE(c.os.open_handles.empty());
}

}  // namespace
}  // namespace queltrix
