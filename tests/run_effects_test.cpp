// The option settings in a whole run over the host double: the letters'
// effects, the directory's one more read under X, why lines and the dry run.
#include "sequence/run_effects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "identify/verdict.h"
#include "sequence/program.h"
#include "support/fake_os.h"
#include "support/sample_headers.h"
#include "support/whole_run.h"

namespace queltrix {
namespace {

using testing::BANNER_LINE;
using testing::Call;
using testing::compound_document;
using testing::FakeOs;
using testing::le32;
using testing::WholeRun;
using namespace std::string_literals;

// ---- the settings in a whole run --------------------------------------------

TEST(RunEffects, LettersInAnyCombinationOrderAndGrouping) {
  // The flags stand in the order N, W, X, L, U, F, and those left out are false. Letters count in
  // either case, with or without a comma, in one group or several. A later minus takes a setting
  // back, a number after N changes nothing, and D and S set none of these flags.
  const std::pair<std::string, RunEffects> cases[] = {
      {" x", {}},
      {" (+N) x", {true, false, false}},
      {" (+N+W+X) x", {true, true, true}},
      {" (+N,+X) x", {true, false, true}},
      {" (+N) (+X) x", {true, false, true}},
      {" (+w)(+x) x", {false, true, true}},
      {" (+N)(-N) x", {}},
      {" (+N3) x", {true, false, false}},
      {" (+D+S) x", {}},
      {" (+L) x", {false, false, false, true, false}},
      {" (+U+N) x", {true, false, false, false, true}},
      {" (+l)(+u) x", {false, false, false, true, true}},
      {" (+L)(-L) x", {}},
      {" (+F) x", {false, false, false, false, false, true}},
      {" (+f+L+X) x", {false, false, true, true, false, true}},
      {" (+F+U) x", {false, false, false, false, true, true}},
      {" (+F)(-F) x", {}},
  };
  for (const auto& [command, expected] : cases) {
    // Fresh for each case, so no setting is carried over from the command before.
    CommandText kept;
    OptionSettings options;
    CAPTURE_COMMAND_TEXT(command, kept, options);
    EXPECT_EQ(effects_of(options), expected) << command;
  }
}

// The expected form of a report line. The text may have at most 79 characters, because the
// subtraction is unsigned and would wrap on a longer one.
std::string line79(const std::string& text) {
  return text + std::string(79 - text.size(), ' ') + "\r\n";
}

const std::string GIF = "GIF89a" + std::string(100, '\0');

// The directory's read is one more request, made only under X and only where
// the first block makes it likely: a compound document, a disc image, a ZIP
// longer than its first block; where it fails it decides nothing.
TEST(CompoundDocument, OneMoreReadUnderXOnly) {
  const std::string doc = compound_document(std::string(16, '\0'), {{u"WordDocument", 2}});
  // The literal is split because a hex escape takes every hex digit that follows: written in one
  // piece, the C, D and digits of CD001 would be read as part of \x01.
  const std::string iso = testing::disc_image(
      "\x01"
      "CD001\x01");
  // The first entry's 5000 bytes push the archive past its first block, so the names that tell an
  // APK from a plain ZIP need the further read.
  const std::string apk = testing::zip_archive(
      {{"AndroidManifest.xml", std::string(5000, 'm')}, {"classes.dex", "dex\n035"}});
  struct Case {
    std::string command;
    std::string content;
    bool read_fails;
    std::size_t reads_at;
    std::uint8_t status;
    std::string name_after;
  };
  // When the extra read fails, the result is whatever the first block gave. That is no match for
  // the compound document and the disc image, but still ZIP for the archive. The GIF shows that X
  // alone doesn't cause the read.
  const Case cases[] = {
      {" (+X) REPORT.DAT", doc, false, 1, STATUS_RENAMED, "REPORT.DOC"},
      {" REPORT.DAT", doc, false, 0, STATUS_NO_MATCH, "REPORT.DAT"},
      {" (+X) REPORT.DAT", doc, true, 1, STATUS_NO_MATCH, "REPORT.DAT"},
      {" (+X) REPORT.DAT", GIF, false, 0, STATUS_RENAMED, "REPORT.GIF"},
      {" (+X) REPORT.DAT", iso, false, 1, STATUS_RENAMED, "REPORT.ISO"},
      {" REPORT.DAT", iso, false, 0, STATUS_NO_MATCH, "REPORT.DAT"},
      {" (+X) REPORT.DAT", iso, true, 1, STATUS_NO_MATCH, "REPORT.DAT"},
      {" (+X) REPORT.DAT", apk, false, 1, STATUS_RENAMED, "REPORT.APK"},
      {" REPORT.DAT", apk, false, 0, STATUS_RENAMED, "REPORT.ZIP"},
      {" (+X) REPORT.DAT", apk, true, 1, STATUS_RENAMED, "REPORT.ZIP"},
  };
  for (const Case& c : cases) {
    WholeRun r;
    r.os.files["REPORT.DAT"] = c.content;
    r.os.read_at_fails = c.read_fails;
    r.run(c.command);
    // Counted even where the read fails, so a failed read is seen to be tried once and not
    // repeated.
    EXPECT_EQ(r.os.count(Call::read_at), c.reads_at) << c.command;
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_EQ(r.os.files.count(c.name_after), 1u) << c.command;
  }
}

// Asked why, a refused rename says why as the dry run would.
TEST(WhySetting, ARefusedRenameSaysWhy) {
  WholeRun r;
  r.os.files["FOO.BAR"] = GIF;
  r.os.files["FOO.GIF"] = "kept";
  r.run(" (+W) FOO.BAR");
  EXPECT_EQ(r.status, STATUS_RENAME_REFUSED);
  // 47 49 46 are the letters GIF in hex. The refusal line stands alone, without the line of one
  // space that follows a change. The quiet run below leaves both lines out and prints only the
  // banner.
  EXPECT_EQ(r.os.stdout_bytes, BANNER_LINE + "Why: GIF, bytes 1-3 hold 47 49 46\r\n" +
                                   line79("FOO.BAR not changed: FOO.GIF exists"));
  WholeRun quiet;
  quiet.os.files["FOO.BAR"] = GIF;
  quiet.os.files["FOO.GIF"] = "kept";
  quiet.run(" FOO.BAR");
  EXPECT_EQ(quiet.os.stdout_bytes, BANNER_LINE);
}

TEST(DryRun, SaysWhatWouldChangeAndChangesNothing) {
  WholeRun r;
  r.os.files["FOO.BAR"] = GIF;
  r.run(" (+N) FOO.BAR");
  EXPECT_EQ(r.os.stdout_bytes, BANNER_LINE + line79("FOO.BAR would change to FOO.GIF") + " \r\n");
  // Zero because the rename would have gone ahead. The cases that would be refused end with 2, so
  // a script can tell them apart without reading the text.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.os.count(Call::rename), 0u);
  EXPECT_EQ(r.os.files, (std::map<std::string, std::string>{{"FOO.BAR", GIF}}));
}

TEST(DryRun, SaysWhyItWouldNotChange) {
  struct Case {
    std::string command;
    std::map<std::string, std::string> files;
    std::string line;
  };
  const Case cases[] = {
      {" (+N) FOO.BAR",
       {{"FOO.BAR", GIF}, {"FOO.GIF", "older"}},
       "FOO.BAR would not change: FOO.GIF exists"},
      {" (+N) PICTURE.GIF",
       {{"PICTURE.GIF", GIF}},
       "PICTURE.GIF would not change: PICTURE.GIF exists"},
      {" (+N) DIRECTORYNAME\\PIC.DAT",
       {{"DIRECTORYNAME/PIC.DAT", GIF}},
       "DIRECTORYNAME\\PI would not change: its new name does not fit 16 characters"},
      // The open takes 65 characters of a pass-through name, the rename 16.
      {" (+N) PI:ABCDEFGHIJKLMNOP",
       {{"PI:ABCDEFGHIJKLMNOP", GIF}, {"PI:ABCDEFGHIJKLM", "another file"}},
       "PI:ABCDEFGHIJKLM would not change: it does not name the file that was read"},
  };
  for (const Case& c : cases) {
    WholeRun r;
    r.os.files = c.files;
    r.run(c.command);
    EXPECT_EQ(r.os.stdout_bytes, BANNER_LINE + line79(c.line)) << c.command;
    EXPECT_EQ(r.status, 2) << c.command;
    EXPECT_EQ(r.os.count(Call::rename), 0u);
    EXPECT_EQ(r.os.files, c.files);
  }
  WholeRun console;
  // The bytes come from standard input and do match GIF, but no file was read under the name CON
  // that a rename could act on.
  console.os.stdin_bytes = "GIF89a\n";
  console.run(" (+N) CON");
  EXPECT_EQ(console.os.stdout_bytes,
            BANNER_LINE + "\r\n\n" +
                line79("CON would not change: it does not name the file that was read"));
  EXPECT_EQ(console.status, 2);
}

TEST(WhyLine, ComesBeforeTheReportAndNotAfterARunError) {
  WholeRun r;
  // The signature's 2 bytes, a size field of 4 and 194 zeros make 200, while the field claims 300.
  // The shortfall is reported but does not stop the rename.
  r.os.files["B.CHK"] = "BM" + le32(300) + std::string(194, '\0');
  r.run(" (+W) B.CHK");
  EXPECT_EQ(r.os.stdout_bytes, BANNER_LINE + "Why: BMP, bytes 1-2 hold 42 4D\r\n" +
                                   "Size: truncated, holds 200 of 300 bytes\r\n" +
                                   line79("B.CHK changed to B.BMP") + " \r\n");
  EXPECT_EQ(r.status, 0);

  WholeRun missing;
  // Without a file there is nothing to explain, so the error follows the banner directly even
  // though W is set.
  missing.run(" (+W) MISSING.DAT");
  EXPECT_EQ(missing.os.stdout_bytes, BANNER_LINE + "\r\nRun time error number: 013");

  WholeRun text;
  text.os.files["T.TXT"] = std::string(100, 't');
  text.run(" (+W) T.TXT");
  // 74 is the letter t in hex. The number of further formats is taken from the table itself, so
  // adding a format does not break this test.
  EXPECT_EQ(text.os.stdout_bytes,
            BANNER_LINE + "Why: no signature matches; bytes 1-3 hold 74 74 74; (+X) tries " +
                std::to_string(extended_table_formats()) + " more formats\r\n");
  EXPECT_EQ(text.status, 1);
}

}  // namespace
}  // namespace queltrix
