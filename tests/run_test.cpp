// The run's foundation: fields, the data area, the command text, the console
// line and the run error.
#include "run/run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "run/command_line.h"
#include "run/console.h"
#include "run/data_area.h"
#include "run/fields.h"
#include "support/fake_os.h"
#include "support/trimmed.h"

namespace queltrix {
namespace {

using testing::Call;
using testing::FakeOs;
using testing::trimmed;

// The same field is used all through, so each move must also clear what the one before left: after
// "abcde", an empty text has to give five spaces, not old letters.
TEST(Fields, CharacterMoveCutsOrFillsWithSpaces) {
  Field<5> target;
  target.fill('x');
  move_chars(target, "ab");
  EXPECT_EQ(as_text(target), "ab   ");
  move_chars(target, "abcdefg");
  EXPECT_EQ(as_text(target), "abcde");
  move_chars(target, "");
  EXPECT_EQ(as_text(target), "     ");
  // A destination of length zero takes nothing, so the five spaces of the step before must survive
  // "zz".
  move_chars(std::span<char>(target.data(), 0), "zz");
  EXPECT_EQ(as_text(target), "     ");
}

// The length ends at the first space, not after the last character in use: "AB CD   " gives 2 and
// not 5, a leading space gives 0, and a text without a space counts whole.
TEST(Fields, UsedLengthStopsAtFirstSpace) {
  EXPECT_EQ(used_length(std::string_view("AB CD   ")), 2u);
  EXPECT_EQ(used_length(std::string_view(" ABC")), 0u);
  EXPECT_EQ(used_length(std::string_view("ABCD")), 4u);
}

TEST(Fields, JoinNeverWritesPastTheField) {
  Field<6> target;
  target.fill(' ');
  // str_ptr counts from 1 and carries over from join to join. "abcd" moves it to 5, which leaves 2
  // places, so "efgh" is cut to "ef" and the pointer stops at 7, one past the field. room tells
  // the places free before the copy, hence 2 after the second join and 0 after the third.
  std::uint16_t str_ptr = 1, count = 0, room = 0;
  join_text(target, str_ptr, count, room, "abcd");
  join_text(target, str_ptr, count, room, "efgh");
  EXPECT_EQ(as_text(target), "abcdef");
  EXPECT_EQ(str_ptr, 7);
  EXPECT_EQ(room, 2);
  join_text(target, str_ptr, count, room, "x");
  EXPECT_EQ(str_ptr, 7);
  EXPECT_EQ(room, 0);
}

TEST(DataArea, PreparedAreaHoldsSpacesAndTheInitialValues) {
  DataArea area;
  std::memset(&area, 0x55, sizeof area);  // whatever an earlier run left
  prepare_data_area(area);
  for (const auto* field : {&area.IN_RECORD, &area.HEADER}) {
    EXPECT_EQ(as_text(*field), std::string(80, ' '));
  }
  EXPECT_EQ(as_text(area.FILE_NAME), std::string(80, ' '));
  EXPECT_EQ(as_text(area.MSG_LINE), std::string(79, ' '));
  EXPECT_EQ(as_text(area.NEW_EXT), "   ");
  EXPECT_EQ(as_text(area.BASE_NAME), "        ");
  // These two are compared as numbers, yet their start value is the space character, as in the
  // text fields, and not zero.
  EXPECT_EQ(area.RENAME_RESULT, 0x20);
  EXPECT_EQ(area.RENAME_FUNCTION, 0x20);
  // The block is read as raw bytes, so the check covers its first 34 bytes whatever members they
  // belong to.
  const auto* block = reinterpret_cast<const unsigned char*>(&area.RENAME_BLOCK);
  EXPECT_EQ(std::string(block, block + 34), std::string(34, ' '));
  EXPECT_EQ(as_text(area.BANNER), BANNER_TEXT);
  EXPECT_EQ(as_text(area.CHANGED_TO), " changed to ");
  EXPECT_EQ(as_text(area.ONE_SPACE), " ");

  const InfileControl& infile = area.INFILE;
  EXPECT_EQ(infile.FILE_STATUS[0], '\0');
  EXPECT_EQ(infile.FILE_STATUS[1], '\0');
  EXPECT_EQ(infile.OPEN_STATE, OpenState::closed);
  EXPECT_EQ(infile.NAME_LIMIT, 65);
  EXPECT_EQ(infile.ERROR_NUMBER, 0);
  EXPECT_EQ(infile.LOCK_MODE, 0);
  EXPECT_EQ(infile.RECORD_LENGTH, 80);
  // The control block points into the area that holds it. A bytewise copy of the area would still
  // point at the fields of the original, so an area has to be prepared where it will be used.
  EXPECT_EQ(infile.name_field, area.FILE_NAME.data());
  EXPECT_EQ(infile.record_area, area.IN_RECORD.data());
  // Six letters and 59 spaces make 65 characters, the same number as NAME_LIMIT.
  EXPECT_EQ(as_text(infile.INTERNAL_NAME), "INFILE" + std::string(59, ' '));
}

struct ArgumentCase {
  std::string command_text;
  std::string file_name;  // without its trailing spaces
};

class TakeArgument : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(TakeArgument, FileNameIsTheTextAfterOptionGroupsAndOneBlank) {
  CommandText kept;
  OptionSettings options;
  CAPTURE_COMMAND_TEXT(GetParam().command_text, kept, options);
  Field<80> file_name;
  TAKE_ARGUMENT(kept, file_name);
  EXPECT_EQ(trimmed(as_text(file_name)), GetParam().file_name);
}

// Without a group just one leading blank goes: three blanks before the name leave two. Blanks
// before a recognised group go with it, and then one blank after it. A group with unknown content,
// such as "(x)", stays in the name. An unclosed group is cut up to its last setting in some cases,
// as "(+S,+D pic.dat" shows, while "(+S pic.dat" stays whole. The case with a NUL gives its length
// of 6, since a plain literal would end at that byte; the name ends there too.
INSTANTIATE_TEST_SUITE_P(
    CommandTexts, TakeArgument,
    ::testing::Values(
        ArgumentCase{" pic.dat", "pic.dat"}, ArgumentCase{"pic.dat", "pic.dat"},
        ArgumentCase{" PiC.DaT", "PiC.DaT"}, ArgumentCase{"   pic.dat", "  pic.dat"},
        ArgumentCase{"  pic.dat  other", " pic.dat  other"}, ArgumentCase{"", ""},
        ArgumentCase{" ", ""}, ArgumentCase{"   ", ""}, ArgumentCase{" (+S) pic.dat", "pic.dat"},
        ArgumentCase{"   (+D) pic.dat", "pic.dat"}, ArgumentCase{" (+d) pic.dat", "pic.dat"},
        ArgumentCase{" (+S5,-D) pic.dat", "pic.dat"}, ArgumentCase{" (-N) (+3) pic.dat", "pic.dat"},
        ArgumentCase{" (+D)(+3)pic.dat", "pic.dat"}, ArgumentCase{"(+D)pic.dat", "pic.dat"},
        ArgumentCase{" ( ) pic.dat", "pic.dat"}, ArgumentCase{" (,) pic.dat", "pic.dat"},
        ArgumentCase{" (+A)   pic.dat", "  pic.dat"}, ArgumentCase{" (+S)", ""},
        ArgumentCase{" ()", ""}, ArgumentCase{" (+D) ", ""},
        ArgumentCase{" (+S pic.dat", "(+S pic.dat"}, ArgumentCase{" (+S,+D pic.dat", "pic.dat"},
        ArgumentCase{" (+1 pic.dat", "pic.dat"}, ArgumentCase{" (x) pic.dat", "(x) pic.dat"},
        ArgumentCase{" (pic).dat", "(pic).dat"}, ArgumentCase{" (-) x", "(-) x"},
        ArgumentCase{" (+Z9) x", "(+Z9) x"}, ArgumentCase{"(+D) (x) y", "(x) y"},
        ArgumentCase{std::string(" x\0y z", 6), "x"}, ArgumentCase{"\tpic", "\tpic"},
        ArgumentCase{" (+", "(+"}, ArgumentCase{" (+D", "" /* up to the D setting */}));

TEST(CaptureCommandText, RecordsSettingsEvenOfAGroupThatStays) {
  CommandText kept;
  OptionSettings options;
  CAPTURE_COMMAND_TEXT(" (+S pic.dat", kept, options);
  // The setting counts although the group has no closing parenthesis and its text stays in the
  // file name.
  EXPECT_EQ(options.letters['S' - 'A'], 1);
  // The settings of a letter are bits, applied from left to right in either case: +B3 sets bit 3,
  // -B3 clears it and +b5 sets bit 5, so 32 is left.
  CAPTURE_COMMAND_TEXT(" (+B3,-B3,+b5,+7,-d) x", kept, options);
  EXPECT_EQ(options.letters['B' - 'A'], 1u << 5);
  EXPECT_TRUE(options.numbered[7]);
  EXPECT_FALSE(options.d_setting);
}

TEST(CaptureCommandText, LongTextLeavesTheRestForALaterTake) {
  CommandText kept;
  OptionSettings options;
  CAPTURE_COMMAND_TEXT(" " + std::string(100, 'A'), kept, options);
  Field<80> field;
  TAKE_ARGUMENT(kept, field);
  EXPECT_EQ(as_text(field), std::string(80, 'A'));
  // The leading blank is dropped and one blank is appended, which makes 101 characters. The first
  // take uses 80 and leaves 21, the second takes the other 20 letters and the blank.
  EXPECT_EQ(kept.remaining, 21);
  TAKE_ARGUMENT(kept, field);
  EXPECT_EQ(as_text(field), std::string(20, 'A') + std::string(60, ' '));
  EXPECT_EQ(kept.remaining, 0);
  TAKE_ARGUMENT(kept, field);
  EXPECT_EQ(as_text(field), std::string(80, ' '));
}

TEST(CaptureCommandText, RemainderAfterTheTake) {
  CommandText kept;
  OptionSettings options;
  Field<80> field;
  CAPTURE_COMMAND_TEXT(" CON", kept, options);
  TAKE_ARGUMENT(kept, field);
  EXPECT_EQ(kept.remaining, 0);
  CAPTURE_COMMAND_TEXT(" " + std::string(80, 'x'), kept, options);
  TAKE_ARGUMENT(kept, field);
  EXPECT_EQ(kept.remaining, 1);  // the appended blank
  // Text past the 127 characters the command line can hold never arrives.
  CAPTURE_COMMAND_TEXT(std::string(200, 'y'), kept, options);
  // The 127 characters kept and the appended blank; the text has no leading blank to lose.
  EXPECT_EQ(kept.remaining, 128);
}

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before the run, which is built from it: members are initialised in this order.
  FakeOs os;
  // The namespace is spelled out because the base class has a member function called Run, which
  // would hide the type here.
  queltrix::Run run{os};
  void SetUp() override { prepare_data_area(run.area); }
};

TEST_F(ConsoleTest, LineIsTheItemAtFullWidthThenCrLfInTwoWrites) {
  // The length of 5 takes in both spaces and the control byte, so nothing is trimmed or replaced
  // on the way out.
  DISPLAY_LINE(run, "ab  \x01", 5);
  EXPECT_EQ(os.stdout_bytes, std::string("ab  \x01\r\n"));
  ASSERT_EQ(os.count(Call::write_stdout), 2u);
  EXPECT_EQ(os.requests[0].text, "ab  \x01");
}

TEST_F(ConsoleTest, InterruptRequestEndsTheRunAfterTheLine) {
  os.interrupt_pending = true;
  // The interrupt is acted on after the line is complete, so the output still ends in CR LF while
  // the false answer tells the caller to stop.
  EXPECT_FALSE(DISPLAY_LINE(run, "x", 1));
  EXPECT_EQ(run.ending, STATUS_INTERRUPTED);
  EXPECT_EQ(os.stdout_bytes, "x\r\n");
  EXPECT_FALSE(os.interrupt_pending);
  EXPECT_EQ(os.count(Call::restore_interrupt), 1u);
}

TEST_F(ConsoleTest, RunErrorWritesThreeDigitsAndNoLineEnd) {
  for (const auto& [number, digits] :
       {std::pair{4, "004"}, {13, "013"}, {137, "137"}, {0, "000"}}) {
    os.stdout_bytes.clear();
    // Without the reset, the status left by the round before would satisfy the check below even if
    // this call set nothing.
    run.ending.reset();
    RUN_ERROR(run, static_cast<std::uint8_t>(number));
    EXPECT_EQ(run.ending, STATUS_RUN_ERROR);
    EXPECT_EQ(os.stdout_bytes, std::string("\r\nRun time error number: ") + digits);
  }
}

}  // namespace
}  // namespace queltrix
