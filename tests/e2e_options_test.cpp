// The real program under option settings: the dry run, why lines and the
// extended table, each beside the plain run they leave unchanged.
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "support/end_to_end.h"

namespace {

using namespace queltrix::end_to_end;
using namespace std::string_view_literals;

// One snapshot, taken once all three files exist, serves both dry runs: the one that would rename
// and the one stopped by a taken name. A rename by either would show in the last check, which
// compares names together with contents.
TEST_F(EndToEnd, DryRunChangesNothing) {
  write_file("FOO.BAR", GIF);
  write_file("TAKEN.DAT", GIF);
  write_file("TAKEN.GIF", "older");
  const auto before = files();
  const Outcome would = run({"(+N)", "FOO.BAR"});
  EXPECT_EQ(would.out, BANNER + report_line("FOO.BAR would change to FOO.GIF"));
  EXPECT_EQ(would.status, 0);
  const Outcome refused = run({"(+N)", "TAKEN.DAT"});
  const std::string line = "TAKEN.DAT would not change: TAKEN.GIF exists";
  // The refusal is padded to 79 columns by hand: its 44 characters get 35 blanks. A longer text
  // would make the unsigned subtraction wrap, so names used here must keep the line within 79.
  EXPECT_EQ(refused.out, BANNER + line + std::string(79 - line.size(), ' ') + "\r\n");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(files(), before);
}

TEST_F(EndToEnd, WhyLinesBeforeTheReport) {
  // RIFF's size field counts what follows its own first 8 bytes: 0x124 is 292, and 292 + 8 gives
  // the 300 bytes built here (16 + 284). Change the padding and the "complete, 300 bytes" line no
  // longer holds. The s suffix keeps the NULs inside the literal.
  const std::string wav = "RIFF\x24\x01\x00\x00WAVEfmt "s + std::string(284, '\0');
  write_file("SOUND.DAT", wav);
  const Outcome o = run({"(+W)", "SOUND.DAT"});
  EXPECT_EQ(o.out, BANNER + "Why: WAV, bytes 9-12 hold 57 41 56 45\r\n" +
                       "Size: complete, 300 bytes as the header declares\r\n" +
                       report_line("SOUND.DAT changed to SOUND.WAV"));
  EXPECT_EQ(o.status, 0);
  // No verdict means no rename, so the same NOTES.TXT serves the run with X, which shows 12 bytes,
  // and the one without, which shows 3.
  write_file("NOTES.TXT", std::string(100, 'n'));
  EXPECT_EQ(
      run({"(+W+X)", "NOTES.TXT"}).out,
      BANNER +
          "Why: no signature matches; bytes 1-12 hold 6E 6E 6E 6E 6E 6E 6E 6E 6E 6E 6E 6E\r\n");
  // Without X the line points to the extended table.
  const std::string hinted = run({"(+W)", "NOTES.TXT"}).out;
  const std::string start = "Why: no signature matches; bytes 1-3 hold 6E 6E 6E; (+X) tries ";
  // Only the two ends of the hint are compared, the last 15 characters being " more formats" and
  // CR LF. What stands between them may change without breaking this test.
  EXPECT_EQ(hinted.substr(0, BANNER.size() + start.size()), BANNER + start);
  EXPECT_EQ(hinted.substr(hinted.size() - 15), " more formats\r\n");
}

// A text that opens with GIF: the eight's verdict without X, byte for byte;
// under X its header does not hold together, and the file is text. A real
// bitmap keeps its verdict either way.
TEST_F(EndToEnd, UnderXTheEightAreCheckedByTheirHeader) {
  const std::string list =
      "GIFT list\nwrapping paper, ribbons and cards\nstamps for the cards sent abroad\ntape\n";
  write_file("LIST.DAT", list);
  const Outcome plain = run({"LIST.DAT"});
  EXPECT_EQ(plain.out, BANNER + report_line("LIST.DAT changed to LIST.GIF"));
  EXPECT_EQ(plain.status, 0);
  // The first run renamed LIST.DAT, so the same 82 bytes are written again under a new name for
  // the run with X.
  write_file("GIFT.DAT", list);
  const Outcome checked = run({"(+W+X)", "GIFT.DAT"});
  EXPECT_EQ(
      checked.out,
      BANNER + "Why: TXT, bytes 1-82 hold 47 49 46 54 20 6C 69 73 74 0A 77 72 61 70 70 69 ...\r\n" +
          report_line("GIFT.DAT changed to GIFT.TXT"));
  EXPECT_EQ(checked.status, 0);
  // The header agrees with the file, as the check under X needs: size 0x50 is 80 bytes (18 + 62),
  // the pixels start at 0x36, which is 14 + 40, and the info header is 0x28, or 40, bytes long.
  const std::string bmp = "BM\x50\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0"s + std::string(62, '\0');
  write_file("PICTURE.DAT", bmp);
  EXPECT_EQ(run({"(+X)", "PICTURE.DAT"}).out,
            BANNER + report_line("PICTURE.DAT changed to PICTURE.BMP"));
  EXPECT_EQ(files(), (std::map<std::string, std::string>{
                         {"LIST.GIF", list}, {"GIFT.TXT", list}, {"PICTURE.BMP", bmp}}));
}

TEST_F(EndToEnd, ExtendedTableInEveryCombination) {
  const std::string gz = "\x1F\x8B\x08"s + std::string(200, '\0');
  write_file("FILE0001.CHK", gz);
  // Neither this run nor the dry one after it renames the file, so the last run still finds
  // FILE0001.CHK. Swapping the order would break that.
  const Outcome plain = run({"FILE0001.CHK"});
  EXPECT_EQ(plain.out, BANNER);
  EXPECT_EQ(plain.status, 1);
  const Outcome all = run({"(+N+W+X)", "FILE0001.CHK"});
  EXPECT_EQ(all.out, BANNER + "Why: GZ, bytes 1-3 hold 1F 8B 08\r\n" +
                         report_line("FILE0001.CHK would change to FILE0001.GZ"));
  EXPECT_EQ(all.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FILE0001.CHK", gz}}));
  // Settings split over two groups add up: X finds GZ and W explains it. Without N the rename is
  // real.
  const Outcome grouped = run({"(+X)", "(+W)", "FILE0001.CHK"});
  EXPECT_EQ(grouped.out, BANNER + "Why: GZ, bytes 1-3 hold 1F 8B 08\r\n" +
                             report_line("FILE0001.CHK changed to FILE0001.GZ"));
  EXPECT_EQ(grouped.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"FILE0001.GZ", gz}}));
}

TEST_F(EndToEnd, ExtendedTableRefinesAContainerAndTheDefaultRunKeepsTheEights) {
  // A stored first member "mimetype" of 39 bytes, then the next header.
  const std::string odt = "PK\x03\x04\x0A\x00\x00\x00\x00\x00"s + std::string(8, '\0') +
                          "\x27\x00\x00\x00\x27\x00\x00\x00"s +
                          "\x08\x00\x00\x00mimetypeapplication/vnd.oasis.opendocument.textPK"s +
                          std::string(100, 'd');
  write_file("LETTER.CHK", odt);
  write_file("COPY.CHK", odt);
  const Outcome plain = run({"LETTER.CHK"});
  EXPECT_EQ(plain.out, BANNER + report_line("LETTER.CHK changed to LETTER.ZIP"));
  const Outcome refined = run({"(+W+X)", "COPY.CHK"});
  EXPECT_EQ(refined.out,
            BANNER +
                "Why: ZIP, bytes 1-2 hold 50 4B; first member mimetype: OpenDocument text\r\n" +
                "Size: the first member is whole, it ends at 77 of 179 bytes\r\n" +
                report_line("COPY.CHK changed to COPY.ODT"));
  EXPECT_EQ(refined.status, 0);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"LETTER.ZIP", odt}, {"COPY.ODT", odt}}));
}

// Office documents made by a real office suite: under X the one more read of
// the directory names the application; a fragment whose directory is not in
// the file gets no verdict; without X nothing changes.
TEST_F(EndToEnd, ExtendedTableReadsACompoundDocumentsDirectory) {
  std::ifstream in(QUELTRIX_FIXTURES "/doc.bin", std::ios::binary);
  const std::string doc{std::istreambuf_iterator<char>(in), {}};
  // A fixture that fails to open reads as empty and stops the test here. The size must also exceed
  // 4096, or PART.CHK would be the whole document and no fragment.
  ASSERT_GT(doc.size(), 4096u);
  write_file("REPORT.CHK", doc);
  write_file("PART.CHK", doc.substr(0, 4096));
  const Outcome plain = run({"(+W)", "REPORT.CHK"});
  // The 42 characters compared end just before the byte values. Status 1 leaves REPORT.CHK under
  // its name for the run with X.
  EXPECT_EQ(plain.out.substr(BANNER.size(), 42), "Why: no signature matches; bytes 1-3 hold ");
  EXPECT_EQ(plain.status, 1);
  const Outcome told = run({"(+W+X)", "REPORT.CHK"});
  EXPECT_EQ(told.out, BANNER +
                          "Why: compound document, bytes 1-8 hold D0 CF 11 E0 ...; root class id: "
                          "Word's\r\n" +
                          report_line("REPORT.CHK changed to REPORT.DOC"));
  EXPECT_EQ(told.status, 0);
  const Outcome fragment = run({"(+W+X)", "PART.CHK"});
  EXPECT_EQ(fragment.out,
            BANNER + "Why: no verdict, compound document whose directory could not be read\r\n");
  EXPECT_EQ(fragment.status, 1);
  EXPECT_EQ(files(), (std::map<std::string, std::string>{{"REPORT.DOC", doc},
                                                         {"PART.CHK", doc.substr(0, 4096)}}));
}

}  // namespace
