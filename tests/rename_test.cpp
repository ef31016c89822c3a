/*
 * Checks how a new name is made from a file name and an identified format, how the rename is asked
 * for, and what is reported. The lower tests fill a data area by hand, build the 16-character
 * names in its rename block, and pass that block to the service call or the report. The RenameFile
 * tests drive whole runs over the host double, whose request hook changes files or raises an
 * interrupt between two steps. Through these the same rule holds: a file other than the one read
 * is not renamed, and an existing target is not replaced. The last test covers whole names, which
 * are not held to 16 characters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "rename/change_report.h"
#include "rename/rename_file.h"
#include "rename/rename_request.h"
#include "rename/target_name.h"
#include "sequence/program.h"
#include "support/fake_os.h"
#include "support/trimmed.h"
#include "support/whole_run.h"

namespace queltrix {
namespace {

using testing::Call;
using testing::FakeOs;
using testing::trimmed;
using testing::WholeRun;

// The signature and 100 zero bytes, 106 in all. The zeros come from the count constructor, since a
// literal would end at its first zero.
const std::string GIF_CONTENT = "GIF89a" + std::string(100, '\0');

// Stands in for the steps of a run that capture the name and identify the format, so that a target
// can be built without reading a file.
DataArea area_for(const std::string& file_name) {
  DataArea area;
  prepare_data_area(area);
  move_chars(area.FILE_NAME, file_name);
  move_chars(area.NEW_EXT, "GIF");
  return area;
}

// One file name and the three fields build_target_name should leave, compared without their
// padding.
struct TargetCase {
  std::string file_name;
  std::string old_name;
  std::string base_name;
  std::string new_name;  // empty: refused, it does not fit
};

TEST(TargetName, NewNameKeepsTheDirectoryAndTheFilesOwnBase) {
  const TargetCase cases[] = {
      {"FOO.BAR", "FOO.BAR", "FOO", "FOO.GIF"},
      {"FOO", "FOO", "FOO", "FOO.GIF"},
      {"FILE.D", "FILE.D", "FILE", "FILE.GIF"},
      {"FILE.", "FILE.", "FILE", "FILE.GIF"},
      {"A.B.C", "A.B.C", "A", "A.GIF"},
      {".PROFILE", ".PROFILE", "", ".GIF"},
      {"ABCDEFGH.IJK", "ABCDEFGH.IJK", "ABCDEFGH", "ABCDEFGH.GIF"},
      {"ABCDEFGHI.JK", "ABCDEFGHI.JK", "ABCDEFGH", "ABCDEFGH.GIF"},
      {"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGH", "ABCDEFGH.GIF"},
      {"LONGFILENAME.TXT", "LONGFILENAME.TXT", "LONGFILE", "LONGFILE.GIF"},
      {"AB CD.EF", "AB CD.EF", "AB", "AB.GIF"},
      {"picture.dat", "picture.dat", "picture", "picture.GIF"},
      {"PICTURE.GIF", "PICTURE.GIF", "PICTURE", "PICTURE.GIF"},
      // The directory part stays, the base is the file's own.
      {"DIR\\FILE.DAT", "DIR\\FILE.DAT", "FILE", "DIR\\FILE.GIF"},
      {"C:\\DIR\\FILE.DAT", "C:\\DIR\\FILE.DAT", "FILE", "C:\\DIR\\FILE.GIF"},
      {"..\\FILE.DAT", "..\\FILE.DAT", "FILE", "..\\FILE.GIF"},
      {"sub/x.y", "sub/x.y", "x", "sub/x.GIF"},
      {"DIR.X\\FILE.DAT", "DIR.X\\FILE.DAT", "FILE", "DIR.X\\FILE.GIF"},
      {"A:FOO.BAT", "A:FOO.BAT", "FOO", "A:FOO.GIF"},
      {"C:FOOBARXY.DAT", "C:FOOBARXY.DAT", "FOOBARXY", "C:FOOBARXY.GIF"},
      {"C:\\TMP\\PICTURE.DAT", "C:\\TMP\\PICTURE.D", "PICTURE", ""},
      {"\\A\\B\\CDEFGHIJ", "\\A\\B\\CDEFGHIJ", "CDEFGHIJ", ""},
  };
  for (const TargetCase& c : cases) {
    DataArea area = area_for(c.file_name);
    const bool fits = build_target_name(area);
    const RenameBlock& block = area.RENAME_BLOCK;
    EXPECT_EQ(trimmed(as_text(block.OLD_NAME)), c.old_name) << c.file_name;
    EXPECT_EQ(trimmed(as_text(area.BASE_NAME)), c.base_name) << c.file_name;
    // A refused name leaves the new name blank rather than cut short, so a partial target can't be
    // taken for a real one.
    EXPECT_EQ(fits, !c.new_name.empty()) << c.file_name;
    EXPECT_EQ(trimmed(as_text(block.NEW_NAME)), c.new_name) << c.file_name;
    EXPECT_EQ(area.RENAME_RESULT, RENAME_DONE);
    EXPECT_EQ(area.RENAME_FUNCTION, 17);
    // Both lengths are the width of the field, not of the text in it: FOO.BAR also has 16. The end
    // of a name has to be found from its padding.
    EXPECT_EQ(block.OLD_NAME_LEN, 16);
    EXPECT_EQ(block.NEW_NAME_LEN, 16);
  }
}

TEST(TargetName, NewNameNeverHoldsASpaceAndFitsItsField) {
  // The name fills twelve characters and four spaces, so the words after them lie beyond the 16
  // that the old name holds.
  DataArea area = area_for("ABCDEFGH.TXT    and more");
  ASSERT_TRUE(build_target_name(area));
  EXPECT_EQ(as_text(area.RENAME_BLOCK.NEW_NAME), "ABCDEFGH.GIF    ");
  // ABCDEFGH.GIF has twelve characters, and the pointer stands one past them, counting from 1.
  EXPECT_EQ(area.STR_PTR, 13);
}

TEST(TargetName, AShorterExtensionTakesOnlyItsOwnLetters) {
  // SUBD/ABCDEFGH.GZ is 16 characters: the fit counts two letters, not three.
  for (const auto& [extension, fits] :
       {std::pair{"GZ", true}, {"7Z", true}, {"PS", true}, {"GIF", false}}) {
    // SUBD/ is 5 characters, the base 8 and the dot 1, which makes 14. Two letters fill the field
    // exactly, while GIF would need 17.
    DataArea area = area_for("SUBD/ABCDEFGH.XY");
    move_chars(area.NEW_EXT, extension);
    EXPECT_EQ(build_target_name(area), fits) << extension;
    if (fits) {
      EXPECT_EQ(used_text(area.RENAME_BLOCK.NEW_NAME), std::string("SUBD/ABCDEFGH.") + extension);
    }
  }
}

TEST(RenameRequest, HandsTheNamesCutAtTheirFirstSpaceAndKeepsTheBlock) {
  FakeOs os;
  os.files["FOO.BAR"] = "x";
  DataArea area = area_for("FOO.BAR");
  ASSERT_TRUE(build_target_name(area));
  RenameBlock before;
  // Copied as bytes because the check after the call compares bytes, and a plain assignment need
  // not carry over any padding between members.
  std::memcpy(&before, &area.RENAME_BLOCK, sizeof before);
  SERVICE_CALL(os, area.RENAME_RESULT, area.RENAME_FUNCTION, area.RENAME_BLOCK, std::nullopt);
  EXPECT_EQ(area.RENAME_RESULT, RENAME_DONE);
  EXPECT_EQ(std::memcmp(&before, &area.RENAME_BLOCK, sizeof before), 0);
  EXPECT_EQ(area.RENAME_FUNCTION, 17);
  EXPECT_TRUE(os.files.contains("FOO.GIF"));
  EXPECT_FALSE(os.files.contains("FOO.BAR"));
  ASSERT_EQ(os.count(Call::rename), 1u);
  // The host gets the names without the spaces that fill their fields. With the spaces left on, it
  // would be asked for a file of another name.
  EXPECT_EQ(os.requests.back().text, "FOO.BAR -> FOO.GIF");
}

TEST(RenameRequest, RefusalsGiveResultOne) {
  FakeOs os;
  os.files["FOO.BAR"] = "x";
  os.files["FOO.GIF"] = "y";
  DataArea area = area_for("FOO.BAR");
  ASSERT_TRUE(build_target_name(area));
  SERVICE_CALL(os, area.RENAME_RESULT, area.RENAME_FUNCTION, area.RENAME_BLOCK, std::nullopt);
  EXPECT_EQ(area.RENAME_RESULT, RENAME_REFUSED);
  EXPECT_EQ(os.files["FOO.BAR"], "x");
  EXPECT_EQ(os.files["FOO.GIF"], "y");

  std::uint8_t result = 0;
  // Only the function number differs from the block used above. The call is refused without
  // reaching the host, so the rename count stays at the one made before.
  const std::uint8_t other_function = 16;
  SERVICE_CALL(os, result, other_function, area.RENAME_BLOCK, std::nullopt);
  EXPECT_EQ(result, RENAME_REFUSED);
  EXPECT_EQ(os.count(Call::rename), 1u);
}

TEST(ChangeReport, LineIsTheJoinAtFullWidthThenOneSpaceLine) {
  // The report cuts each name at its first space, as the rename does: AB CD.EF is reported as AB.
  const std::pair<std::string, std::string> cases[] = {
      {"FOO.BAR", "FOO.BAR changed to FOO.GIF"},
      {"picture.dat", "picture.dat changed to picture.GIF"},
      {"DIR\\FILE.DAT", "DIR\\FILE.DAT changed to DIR\\FILE.GIF"},
      {"LONGFILENAME.TXT", "LONGFILENAME.TXT changed to LONGFILE.GIF"},
      {"AB CD.EF", "AB changed to AB.GIF"},
  };
  for (const auto& [file_name, text] : cases) {
    FakeOs os;
    queltrix::Run run(os);
    run.area = area_for(file_name);
    ASSERT_TRUE(build_target_name(run.area));
    write_change_report(run);
    // FOO.BAR changed to FOO.GIF is 26 characters, so 53 spaces follow. A text over 79 would wrap
    // this unsigned subtraction, so new cases must stay within it.
    EXPECT_EQ(os.stdout_bytes, text + std::string(79 - text.size(), ' ') + "\r\n \r\n");
    EXPECT_EQ(os.count(Call::write_stdout), 4u);
  }
}

// The open takes up to 65 characters of the name, the rename 16: where the
// 16 name another file, that file is not renamed and nothing is said.
TEST(RenameFile, ACutNameThatReachesAnotherFileIsNotRenamed) {
  struct Case {
    const char* argument;
    const char* read;  // the file the open reads
    const char* cut;   // the file the first 16 characters name
  };
  // The second case rests on the comparison of files alone: PI:ABCDEFGH.GIF is 15 characters and
  // would fit. The first would be refused in any event, as C:\TMP\PICTURE.GIF is 18 characters
  // long.
  for (const Case& c : {Case{"C:\\TMP\\PICTURE.DAT", "/TMP/PICTURE.DAT", "/TMP/PICTURE.D"},
                        Case{"PI:ABCDEFGHIJKLMNOP", "PI:ABCDEFGHIJKLMNOP", "PI:ABCDEFGHIJKLM"}}) {
    WholeRun r;
    r.os.files[c.read] = GIF_CONTENT;
    r.os.files[c.cut] = "another file";
    r.run(" " + std::string(c.argument));
    EXPECT_EQ(r.status, STATUS_RENAME_REFUSED) << c.argument;
    EXPECT_EQ(r.os.count(Call::rename), 0u) << c.argument;
    EXPECT_EQ(r.os.files,
              (std::map<std::string, std::string>{{c.read, GIF_CONTENT}, {c.cut, "another file"}}));
    EXPECT_EQ(r.after_banner(), "") << c.argument;
  }
}

TEST(RenameFile, RenamesOnlyTheFileThatWasRead) {
  // CON reads standard input: an ordinary file called CON is not renamed.
  WholeRun console;
  console.os.stdin_bytes = "GIF89a\n";
  console.os.files["CON"] = "kept";
  console.run(" CON");
  EXPECT_EQ(console.status, STATUS_RENAME_REFUSED);
  EXPECT_EQ(console.os.count(Call::rename), 0u);
  // What follows the banner belongs to reading the console. No change report comes after it.
  EXPECT_EQ(console.after_banner(), "\r\n\n");
  EXPECT_TRUE(console.os.files.contains("CON"));
}

TEST(RenameFile, ComparesTheFileItselfNotItsName) {
  // Another file put under the name after the read is not renamed:
  // put there before the look at the name, the rename is not asked for; put
  // there between the look and the rename, the rename itself, handed the file
  // that was read, refuses.
  for (const auto& [swapped_at, renames] : {std::pair{Call::close, 0u}, {Call::rename, 1u}}) {
    WholeRun swapped;
    swapped.os.files["FOO.BAR"] = GIF_CONTENT;
    swapped.os.on_request = [at = swapped_at](FakeOs& os, const testing::Request& request) {
      // The close comes after the read, so a swap here is seen by the look at the name and no
      // rename is requested. A swap on the rename request happens before the double carries it
      // out, which leaves the refusal to the rename itself.
      if (request.call == at) {
        os.replace_file("FOO.BAR", "swapped in");
      }
    };
    swapped.run(" FOO.BAR");
    EXPECT_EQ(swapped.status, STATUS_RENAME_REFUSED);
    EXPECT_EQ(swapped.os.count(Call::rename), renames);
    EXPECT_EQ(swapped.os.files["FOO.BAR"], "swapped in");
    EXPECT_FALSE(swapped.os.files.contains("FOO.GIF"));
  }
}

// Where the host's rename checks the file read on its own handle (Windows),
// the name is not looked at a second time just before; a dry run, which
// renames nothing, still looks.
TEST(RenameFile, AHostWhoseRenameChecksTheFileReadIsNotAskedTwice) {
  WholeRun real;
  real.os.rename_checks = true;
  real.os.files["FOO.BAR"] = GIF_CONTENT;
  real.run(" FOO.BAR");
  EXPECT_EQ(real.status, STATUS_RENAMED);
  // One look fewer is correct only because the rename makes the check. The swapped run below shows
  // that the protection is still there without it.
  EXPECT_EQ(real.os.count(Call::identity_of), 0u);

  WholeRun swapped;
  swapped.os.rename_checks = true;
  swapped.os.files["FOO.BAR"] = GIF_CONTENT;
  swapped.os.on_request = [](FakeOs& os, const testing::Request& request) {
    // The same swap as in the test above, but with no look at the name to catch it, so the refusal
    // has to come from the rename.
    if (request.call == Call::close) {
      os.replace_file("FOO.BAR", "swapped in");
    }
  };
  swapped.run(" FOO.BAR");
  EXPECT_EQ(swapped.status, STATUS_RENAME_REFUSED);
  EXPECT_EQ(swapped.os.files["FOO.BAR"], "swapped in");
  EXPECT_FALSE(swapped.os.files.contains("FOO.GIF"));

  WholeRun dry;
  dry.os.rename_checks = true;
  dry.os.files["FOO.BAR"] = GIF_CONTENT;
  dry.run(" (+N) FOO.BAR");
  // A dry run never reaches the rename that would make the check, so it has to look for itself to
  // give a true answer.
  EXPECT_EQ(dry.os.count(Call::identity_of), 1u);
}

TEST(RenameFile, NameThatDoesNotFitIsRefusedWithoutARequest) {
  WholeRun r;
  r.os.files["/A/B/CDEFGHIJ"] = GIF_CONTENT;
  // The target would be 17 characters, as in the table of target names. The file is there and
  // matches, so the length alone causes the refusal.
  r.run(" \\A\\B\\CDEFGHIJ");
  EXPECT_EQ(r.status, STATUS_RENAME_REFUSED);
  EXPECT_EQ(r.os.count(Call::rename), 0u);
}

TEST(RenameFile, FileInAnotherDirectoryStaysThere) {
  WholeRun r;
  // The double files its names with forward slashes, while the report repeats the name as it was
  // typed, with backslashes.
  r.os.files["../FILE.DAT"] = GIF_CONTENT;
  r.run(" ..\\FILE.DAT");
  EXPECT_EQ(r.status, STATUS_RENAMED);
  EXPECT_TRUE(r.os.files.contains("../FILE.GIF"));
  EXPECT_EQ(trimmed(r.after_banner().substr(0, 79)), "..\\FILE.DAT changed to ..\\FILE.GIF");
}

TEST(RenameFile, TargetThatAppearsAfterTheCaptureIsNeverReplaced) {
  WholeRun r;
  r.os.files["FOO.BAR"] = GIF_CONTENT;
  r.os.on_request = [](FakeOs& os, const testing::Request& request) {
    // The target arrives once the read is over. The rename is still asked for once and is refused
    // by the host, so no earlier look for the target is relied on to protect it.
    if (request.call == Call::close) {
      os.files["FOO.GIF"] = "arrived meanwhile";
    }
  };
  r.run(" FOO.BAR");
  EXPECT_EQ(r.status, STATUS_RENAME_REFUSED);
  EXPECT_EQ(r.os.count(Call::rename), 1u);
  EXPECT_EQ(r.os.files["FOO.GIF"], "arrived meanwhile");
  EXPECT_EQ(r.os.files["FOO.BAR"], GIF_CONTENT);
}

TEST(RenameFile, InterruptAfterTheReportLineEndsBeforeTheSecondLine) {
  WholeRun r;
  r.os.files["FOO.BAR"] = GIF_CONTENT;
  r.os.on_request = [](FakeOs& os, const testing::Request& request) {
    if (request.call == Call::rename) {
      // Raised on the rename request, yet the rename is completed and its line is written before
      // the run ends, so a changed file is never left unreported.
      os.interrupt_pending = true;
    }
  };
  r.run(" FOO.BAR");
  EXPECT_EQ(r.status, STATUS_INTERRUPTED);
  EXPECT_TRUE(r.os.files.contains("FOO.GIF"));
  // The 79 characters of the report line and its CR LF. The second line would have added three
  // more bytes.
  EXPECT_EQ(r.after_banner().size(), 81u);
}

// Whole names: the last extension replaced in the name's own case, one
// appended where there is none, a name whose extension already names the
// format left alone, and the host's limits the only ones.
TEST(WholeTarget, TheExtensionReplacedInTheNamesOwnCase) {
  struct Case {
    std::string name;
    std::string_view format;
    // The other spellings of the format's extension, in lower case with spaces between them. The
    // list may be empty, since the format's own name counts as well.
    std::string_view aliases;
    WholeTarget built;
    std::string new_name;
  };
  // With .gif the stem comes to 255 characters, which the host takes. With xx added there is no
  // extension to replace, so .gif is appended and the 257 characters are too many.
  const std::string long_stem(251, 'l');
  // An upper-case extension gives an upper-case one; lower or mixed case gives lower, as x.Tmp
  // becomes x.gif. With no extension the stem decides: README gets .ZIP, download (1) gets .zip. A
  // dot that begins or ends the name starts no extension, so .hidden and ends. have theirs
  // appended. The comparison with the aliases ignores case.
  const Case cases[] = {
      {"FILE0001.CHK", "GIF", "gif", WholeTarget::built, "FILE0001.GIF"},
      {"photo.dat", "JPG", "jpg jpeg jpe jfif", WholeTarget::built, "photo.jpg"},
      {"IMG_2443.HEIC", "JPG", "jpg jpeg jpe jfif", WholeTarget::built, "IMG_2443.JPG"},
      {"download (1)", "ZIP", "zip", WholeTarget::built, "download (1).zip"},
      {"README", "ZIP", "zip", WholeTarget::built, "README.ZIP"},
      {"report.final.tmp", "GIF", "gif", WholeTarget::built, "report.final.gif"},
      {"dir.d/x.Tmp", "GIF", "gif", WholeTarget::built, "dir.d/x.gif"},
      {".hidden", "GIF", "gif", WholeTarget::built, ".hidden.gif"},
      {"ends.", "GIF", "gif", WholeTarget::built, "ends..gif"},
      {"\xC3\x89t\xC3\xA9 2024.bin", "GIF", "gif", WholeTarget::built,
       "\xC3\x89t\xC3\xA9 2024.gif"},
      {"photo.jpeg", "JPG", "jpg jpeg jpe jfif", WholeTarget::has_its_extension, ""},
      {"photo.JPEG", "JPG", "jpg jpeg jpe jfif", WholeTarget::has_its_extension, ""},
      {"photo.JpE", "JPG", "jpg jpeg jpe jfif", WholeTarget::has_its_extension, ""},
      {"pic.png", "PNG", "", WholeTarget::has_its_extension, ""},
      {"anim.webp", "WEBP", "webp", WholeTarget::has_its_extension, ""},
      {"clip.dat", "WEBP", "webp", WholeTarget::built, "clip.webp"},
      {long_stem + ".dat", "GIF", "gif", WholeTarget::built, long_stem + ".gif"},
      {long_stem + "xx", "GIF", "gif", WholeTarget::too_long, ""},
  };
  for (const Case& c : cases) {
    FakeOs os;
    os.take_names_whole();
    queltrix::Run run(os);
    prepare_data_area(run.area);
    // These fields are set by hand in place of the steps that would fill them in a run. The switch
    // must be on for new_name and current_name to answer with the whole names.
    run.whole.on = true;
    run.whole.name = c.name;
    run.whole.extension = c.format;
    run.whole.aliases = c.aliases;
    EXPECT_EQ(build_whole_target(run), c.built) << c.name;
    if (c.built == WholeTarget::built) {
      EXPECT_EQ(run.whole.new_name, c.new_name);
      EXPECT_EQ(new_name(run), c.new_name);
      EXPECT_EQ(current_name(run), c.name);
    }
  }
}

}  // namespace
}  // namespace queltrix
