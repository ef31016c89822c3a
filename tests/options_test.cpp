// The option settings: the extended table (on real files made by real tools,
// on documented bytes where Debian has no writer, and on near misses), the
// why lines and size verdicts, and the dry run over the host double.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "identify/verdict.h"
#include "sequence/program.h"
#include "sequence/run_effects.h"
#include "support/fake_os.h"

namespace queltrix {
namespace {

using testing::Call;
using testing::FakeOs;
using namespace std::string_literals;

// Whole-run tests compare all of stdout, so each expected text there starts with this banner line
// and its CR LF.
const std::string BANNER_LINE = std::string(BANNER_TEXT) + "\r\n";

// Appending 80 NULs before cutting to 80 gives a full record for any input: "GIF89a" becomes 6
// bytes and 74 NULs, and a longer text loses everything past byte 80. Cases below lean on both
// effects, since short literals are followed by NULs and markup can be pushed out of the record.
std::string record_of(const std::string& start) {
  return (start + std::string(80, '\0')).substr(0, 80);
}

// The verdict for a header of at least 80 bytes; "-" for a still image.
std::string verdict_for(const std::string& content, bool extended = true) {
  DataArea area;
  // Preparing comes before the copy, so whatever it puts into HEADER, the record's 80 bytes are
  // what identify_header sees.
  prepare_data_area(area);
  const std::string record = record_of(content);
  // std::copy checks no bounds, so HEADER must have room for the whole 80-byte record.
  std::copy(record.begin(), record.end(), area.HEADER.begin());
  const Verdict verdict = identify_header(area, extended);
  // A still image is answered before the extension is looked at, which keeps "-" apart from the
  // empty string that means no verdict.
  if (verdict.still_image) {
    return "-";
  }
  // The verdict is also left in the data area, and the two must agree. Only as many characters as
  // the extension has are compared, so padding after a short one does not matter. EXPECT is needed
  // here, because the ASSERT macros return without a value and do not compile in a function that
  // returns a string.
  EXPECT_EQ(std::string(as_text(area.NEW_EXT)).substr(0, verdict.extension.size()),
            verdict.extension);
  return std::string(verdict.extension);
}

// Binary mode and the stream buffer iterator take the bytes as they are, with no line end
// translated and no blank skipped. A file that cannot be opened gives an empty string, not an
// error.
std::string file_content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One manifest line together with the bytes of the file it names. The extension is the verdict
// expected with the extended table on.
struct Fixture {
  std::string file;
  std::string extension;
  std::string content;
};

// Each manifest line becomes one entry, split at tabs into file name and extension, with further
// fields ignored. The manifest can therefore hold no heading or remark lines. If it cannot be
// opened the list is empty and loops over it check nothing; the count assertion in the first test
// below is what reports that.
std::vector<Fixture> fixtures() {
  std::vector<Fixture> all;
  // The path is joined by literal concatenation, so QUELTRIX_FIXTURES has to be defined as a
  // quoted string.
  std::ifstream manifest(QUELTRIX_FIXTURES "/MANIFEST");
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream fields(line);
    Fixture f;
    std::getline(fields, f.file, '\t');
    std::getline(fields, f.extension, '\t');
    f.content = file_content(QUELTRIX_FIXTURES "/" + f.file);
    all.push_back(f);
  }
  return all;
}

// These are the verdicts available without X. The comparison is exact, so only upper case matches.
bool one_of_the_eight(const std::string& extension) {
  for (const char* e : {"ZIP", "GIF", "JPG", "EXE", "AVI", "BMP", "WAV", "MID"}) {
    if (extension == e) {
      return true;
    }
  }
  return false;
}

// ---- the extended table -----------------------------------------------------

TEST(ExtendedTable, FilesMadeByRealToolsGetTheirExtension) {
  const auto all = fixtures();
  // ASSERT stops the test here, since with too few fixtures the loop would pass without having
  // proved much.
  ASSERT_GE(all.size(), 70u) << "fixtures missing: " QUELTRIX_FIXTURES;
  for (const Fixture& f : all) {
    // A shorter file would be filled up with NULs by record_of, and the verdict would then rest on
    // bytes the tool never wrote.
    ASSERT_GE(f.content.size(), 80u) << f.file;
    EXPECT_EQ(verdict_for(f.content), f.extension) << f.file;
    // Without X only the eight are known: their verdict is the same, or the
    // container's that X refines.
    const std::string plain = verdict_for(f.content, false);
    // An ODT shows the second half of the condition: without X it is plain ZIP, and ZIP and ODT
    // must count as the same container. A format outside the eight that no ZIP holds has to give
    // nothing at all, which the next check demands.
    EXPECT_TRUE(plain.empty() || same_container(plain, f.extension)) << f.file;
    if (!one_of_the_eight(f.extension) && !same_container("ZIP", f.extension)) {
      EXPECT_EQ(plain, "") << f.file;
    }
  }
}

TEST(ExtendedTable, DocumentedHeadersOfFormatsWithoutAWriterHere) {
  // The s suffix keeps NULs inside a literal; without it the string would end at the first one,
  // and the AU row would be empty. Literals are split before "ftyp" because f is a hex digit:
  // "\x18f" would be read as a single escape. The same split is needed before any text that starts
  // with a digit or a letter from A to F.
  const std::pair<std::string, std::string> cases[] = {
      {"Rar!\x1A\x07\x00\xCF\x90\x73"s, "RAR"},
      {"Rar!\x1A\x07\x01\x00"s, "RAR"},  // version 5
      {"\xFFWPC\x10\x00\x00\x00\x01\x0A"s, "WPD"},
      {"\xD7\xCD\xC6\x9A\x00\x00"s, "WMF"},
      {"\x01\x00\x09\x00\x00\x03\x4A\x00"s, "WMF"},
      {"\x02\x00\x09\x00\x00\x01"s, "WMF"},
      {"RIFF\x20\x00\x00\x00RMIDdata"s, "RMI"},
      {"CWS\x0A\x10\x00\x00\x00"s, "SWF"},
      {"ZWS\x0D\x10\x00\x00\x00"s, "SWF"},
      {"\0ds.\x18\x00\x00\x00"s, "AU"},
      {"MM\x00\x2B\x00\x08\x00\x00"s, "TIF"},
      {"\xFE\xFF\x00<\x00?\x00x\x00m\x00l\x00 "s, "XML"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>"s, "XML"},
      {"\xEF\xBB\xBF\r\n  \t<!doctype HTML>"s, "HTM"},
      {"\n\n<HTML lang=\"en\">"s, "HTM"},
      {"<html>"s, "HTM"},
      {"  -lz4-\x10\x00"s, "LZH"},
      {"%!FontType1-1.0: Tiny"s, "PFA"},
      {"%!PS-Adobe-3.0 EPSF-3.0\n"s, "EPS"},
      {"%!PS-Adobe-3.0\n%%Title: not EPSF-3.0 on this line"s, "PS"},
      {"\x0A\x00\x01\x01"s, "PCX"},
      {"\x00\x00\x01\x00\xFF\x00"s, "ICO"},
      {"\x00\x00\x00\x18"
       "ftypheix"s,
       "-"},
      {"\x00\x00\x00\x18"
       "ftypmif1"s,
       "-"},
      {"\x00\x00\x00\x18"
       "ftyp3gp5"s,
       "3GP"},
      {"\x00\x00\x00\x18"
       "ftypisom"s,
       "MP4"},
      {"BZh1"s, "BZ2"},
      {"%!\n% a library file"s, "PS"},
      {"%! "s, "PS"},
      {"\xFF\xFE<\0!\0D\0O\0C\0T\0Y\0P\0E\0 \0h\0t\0m\0l\0>\0"s, "HTM"},
      {"\xFE\xFF\0\n\0<\0h\0t\0m\0l\0>"s, "HTM"},
      {"\xFF\xFE \0\r\0\n\0<\0H\0T\0M\0L\0>\0"s, "HTM"},
      {"\xED\xAB\xEE\xDB\x03\x00\x00\x00"s, "RPM"},
      {"\x04\x22\x4D\x18\x64\x40\xA7"s, "LZ4"},
      {"\0\x01\0\0\0\x10\x01\0\0\x04\0\0"s, "TTF"},  // 16 tables
      {"true\0\x0B\0\x80\0\x03\0\x30"s, "TTF"},      // 11 tables
      {"OTTO\0\x01\0\x10\0\0\0\0"s, "OTF"},          // 1 table
      {"ITSF\x03\0\0\0\x60\0\0\0"s, "CHM"},
      {"conectix\0\0\0\x02\0\x01\0\0"s, "VHD"},
      {"RIFF\x20\x00\x00\x00"
       "ACONanih"s,
       "ANI"},
  };
  // The font rows are consistent table directories, not just a signature. With 11 tables the
  // largest power of two is 8, so the fields are 8 * 16 = 128 (80 hex), the exponent 3, and 11 *
  // 16 - 128 = 48 (30 hex). A new font row must keep this arithmetic.
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << start;
  }
}

// An empty expectation means no row may match. A named one means the altered bytes still satisfy a
// broader row: EPSX is no longer EPS but is still PS, and the brand "qt !" still yields MP4.
TEST(ExtendedTable, NearMissesOneByteOffGetNoVerdictOrAnother) {
  // The overlapping rows pin the order of the table. A colour profile whose first bytes are 00 00
  // 01 BA also looks like MPG, and only "acsp" at offset 36 with a known class such as "mntr"
  // makes it ICC. Likewise FF FB alone reads as MP3, until "LP" at offset 34 and a known version
  // at offset 8 make it EOT. Moving the broader row ahead would break these cases.
  const std::pair<std::string, std::string> cases[] = {
      {"\xFF\xD8\xFE"s, ""},
      {"\x89PNG\r\n\x1A\x0B"s, ""},
      {"II*\x01"s, ""},
      {"MM\x01*"s, ""},
      {"%PDF_"s, ""},
      {"\xC5\xD0\xD3\xC7"s, ""},
      {"%!PS-Adobe-3.0 EPSX-3.0"s, "PS"},
      {"%!PS-AdobeFont_1.0"s, "PS"},
      {"%!PT"s, ""},  // another language's comment
      // Octave's test blocks and the editors' LaTeX comments are not PostScript.
      {"%!test\n%! assert (1)"s, ""},
      {"%!shared x"s, ""},
      {"%!TEX root = thesis.tex"s, ""},
      {"%!TeX program = lualatex"s, ""},
      {"%!PS-Adobe-3.0\n"s, "PS"},
      {"%!\n%%Title: lib"s, "PS"},
      {"%! viewjpeg.ps"s, "PS"},
      {"%!\tx"s, "PS"},
      // Rows told before others whose bytes they can share.
      {"\x00\x00\x00\x18"
       "ftypcrx \x00\x00\x00\x01"s,
       "CR3"},
      {"\x00\x00\x01\xBA"
       "ADBE\x02\x10\x00\x00mntrRGB XYZ \x07\xE0\x00\x01\x00\x01"
       "\x00\x00\x00\x00\x00\x00"
       "acsp"s,
       "ICC"},
      {"\x00\x00\x01\xBA"
       "ADBE\x02\x10\x00\x00wxyzRGB XYZ \x07\xE0\x00\x01\x00\x01"
       "\x00\x00\x00\x00\x00\x00"
       "acsp"s,
       "MPG"},  // acsp with another class
      {"\xFF\xFB\x00\x00\xF0\xFA\x00\x00\x01\x00\x02\x00"s + std::string(22, '\0') + "LP", "EOT"},
      {"\x60\xEA\x00\x00\xF0\xFA\x00\x00\x02\x00\x02\x00"s + std::string(22, '\0') + "LP", "EOT"},
      {"\xFF\xFB\x00\x00\xF0\xFA\x00\x00\x07\x00\x02\x00"s + std::string(22, '\0') + "LP",
       "MP3"},  // an unknown version
      {"%?PS"s, ""},
      {"!%PS"s, ""},
      {"{\\rtF1"s, ""},
      {"7z\xBC\xAF\x27\x1D"s, ""},
      {"Rar!\x1A\x08"s, ""},
      {"\x1F\x8B\x09"s, ""},
      {"BZh0"s, ""},
      {"BZhA"s, ""},
      {"\xFD"
       "7zXZ\x01"s,
       ""},
      {"MSCF\0\0\0\x01"s, ""},
      {"8BPs"s, ""},
      {"OggT"s, ""},
      {"ID2"s, ""},
      {"\xFF\xFC"s, ""},  // MPEG-1 Layer II
      {"\xFF\xE4"s, ""},
      {"\x00\x00\x00\x18"
       "ftyq"s,
       ""},
      {"\x00\x00\x00\x18"
       "ftypqt !"s,
       "MP4"},
      {"\x1A\x45\xDF\xA4"s, ""},
      {"FLV\x02"s, ""},
      {"\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6D"s, ""},
      {"\0\0\x01\xBB"s, ""},
      {"FWT"s, ""},
      {"FORM\0\0\0\x10"
       "AIFX"s,
       ""},
      {".snc"s, ""},
      {"RIFF\0\0\0\x10RMIX"s, ""},
      {"SQLite format 3\x01"s, ""},
      {"\xD7\xCD\xC6\x9B"s, ""},
      {"\x01\x00\x09\x00\x00\x02"s, ""},
      {"\x03\x00\x09\x00\x00\x01"s, ""},
      {"\xFFWPD"s, ""},
      {"\x60\xEB"s, ""},
      {"  -lh5x"s, ""},
      {"\x0A\x01\x01\x01"s, ""},  // PCX version 1
      {"\x0A\x05\x00\x08"s, ""},  // no run-length encoding
      {"\x0A\x05\x01\x03"s, ""},
      {"\x00\x00\x01\x00\x00\x00"s, ""},  // no image
      {"\x00\x00\x01\x00\x00\x01"s, ""},  // 256 images
      {"\x00\x00\x03\x00\x01\x00"s, ""},
      {"<htm>"s, ""},
      {"x<html>"s, ""},
      {"{% extends \"base.html\" %}"s, ""},  // a template
      {"<div class=\"x\">"s, ""},            // a fragment
      {"\xFF\xFE<\0d\0i\0v\0>\0"s, ""},
      {"\xFF\xFE<\x01h\0t\0m\0l\0"s, ""},  // not UTF-16 text
      {"!<arch>\ndebian-binarx"s, ""},
      {"!<arch>\nlibfoo.o/       "s, ""},  // a static library
      {"\xED\xAB\xEE\xDC"s, ""},
      {"\x28\xB5\x2F\xFE"s, ""},
      {"\x04\x22\x4D\x19"s, ""},
      {"\0\x01\0\0\0\x10\x01\0\0\x04\0\x10"s, ""},  // 00 01 00 00 that is not a font
      {"\0\x01\0\0\0\0\0\0\0\0\0\0"s, ""},
      {"true story, told in a text file"s, ""},
      {"OTTO was here"s, ""},
      {"ITSF is short for nothing"s, ""},
      {"conectix makes disks"s, ""},
      {"RIFF\0\0\0\x10"
       "ACOX"s,
       ""},
      {"<?xmk"s, ""},
      {"\xFF\xFE<\0?\0x\0m\0k\0"s, ""},
  };
  // Counts are tested at their edges. An icon with 255 images (FF 00) is accepted in the test
  // above, while 0 and 256 are refused here. The font near miss states 16 tables but ends in 10
  // hex where 16 * 16 - 256 requires 0.
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << start;
  }
}

// Extended is on by default in verdict_for, so these calls show the larger table giving way
// wherever one of the eight already matches.
TEST(ExtendedTable, NeverChangesAVerdictOfTheEight) {
  // A DOCX or JAR is a ZIP, a self-extracting archive an EXE, JFIF a JPG.
  EXPECT_EQ(verdict_for("PK\x03\x04\x14\x00\x06\x00[Content_Types].xml"s), "ZIP");
  // The RAR signature stands at byte 8 of the record, behind the MZ. It must not count there,
  // since the archive is the payload of a program.
  EXPECT_EQ(verdict_for("MZ\x90\x00...Rar!\x1A\x07"s), "EXE");
  EXPECT_EQ(verdict_for("\xFF\xD8\xFF\xE0\x00\x10JFIF"s), "JPG");
  EXPECT_EQ(verdict_for("RIFF\x10\x00\x00\x00WAVEfmt "s), "WAV");
}

// A ZIP's first local header with a stored member of this name and data.
std::string zip_member(const std::string& name, const std::string& data, char method = 0) {
  // This builds the fixed 30 bytes of a local header: 8 up to the method, the method's 2, and 20
  // NULs. Checksum and sizes stay zero although data may follow, so a reader of this record cannot
  // find the member's end from its size field.
  std::string h = "PK\x03\x04\x0A\x00\x00\x00"s + method + "\x00"s + std::string(20, '\0');
  // Only the low byte of the name length at offset 26 is written, so a name may have at most 255
  // characters.
  h[26] = static_cast<char>(name.size());
  return h + name + data;
}

// The first member a jar tool writes: META-INF/ with its extra field FE CA.
std::string jar_first_member() {
  // The four bytes are passed as data, directly behind the name, and become the extra field only
  // when offset 28 is set to 4 below. The member itself is then empty, and the next header starts
  // at 30 + 9 + 4 = 43.
  std::string h = zip_member("META-INF/", "\xFE\xCA\x00\x00"s);
  h[28] = 4;  // the extra field's length
  return h + "PK\x03\x04";
}

// An Ogg page whose first packet starts with these bytes.
std::string ogg_page(const std::string& packet) {
  // The page header takes 26 bytes, then a segment count of 1 and one length byte, so the packet
  // starts at offset 28. A single length byte covers a packet of at most 254 bytes; a value of 255
  // would mean that the packet goes on in a further segment.
  return "OggS\0\x02"s + std::string(20, '\0') + "\x01"s + static_cast<char>(packet.size()) +
         packet;
}

// The third round's rows, each beside its near misses.
TEST(ExtendedTable, ThirdRoundRowsAndTheirNearMisses) {
  // Four bytes of header size and the 16-byte class id, 20 in all. The near miss in the second row
  // repeats them with only the last byte changed, from 46 to 47.
  const std::string lnk = "\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"s;
  // Because record_of adds NULs, a near miss that lacks the NUL after its signature must spell out
  // other text there. "AC1015,widget,3.50" does so; "AC1015" alone would be followed by NULs like
  // a real drawing.
  const std::pair<std::string, std::string> cases[] = {
      {lnk + "\x9B\x00\x08\x00", "LNK"},
      {"\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x47"s, ""},  // another class id
      {"gimp xcf file\0\0\0\x01\x00"s, "XCF"},
      {"gimp xcf v011\0\0\0\x01\x00"s, "XCF"},
      {"gimp xcf file and more words"s, ""},  // the words without the NUL
      {"AT&TFORM\0\0\x10\0DJVUINFO"s, "DJV"},
      {"AT&TFORM\0\0\x10\0DJVMDIRM"s, "DJV"},
      {"AT&TFORM\0\0\x10\0AIFFCOMM"s, ""},  // another form type
      {"BEGIN:VCARD\r\nVERSION:3.0"s, "VCF"},
      {"\xEF\xBB\xBF"
       "begin:vcard\nFN:x"s,
       "VCF"},
      {"BEGIN:VCARDS\r\n"s, ""},
      {"\x80\x01\x10\x20\x00\x00%!PS-AdobeFont-1.0: Tiny"s, "PFB"},
      {"\x80\x01\x10\x20\x00\x00%!FontType1-1.0: Tiny"s, "PFB"},
      {"\x80\x01\x10\x20\x00\x00plain text after"s, ""},
      {"AC1015\0\0\0\0\0\x06\x1F"s, "DWG"},
      {"AC1032\0\0\0\0\0\x00\x1F"s, "DWG"},
      {"AC1015,widget,3.50"s, ""},
      {"AC1016\0\0\0\0\0"s, ""},  // no such release
      {"FUJIFILMCCD-RAW 0201FF383501"s, "RAF"},
      {"IIRO\x08\0\0\0"s, "ORF"},
      {"MMOR\0\0\0\x08"s, "ORF"},
      {"IIU\0\x08\0\0\0"s, "RW2"},
      {"II\x1A\0\0\0HEAPCCDR"s, "CRW"},
      {"II*\0\x10\0\0\0CR\x02\0"s, "CR2"},  // a TIFF that Canon marks
      {"II*\0\x10\0\0\0CR\x03\0"s, "TIF"},
      {"MM\0*\0\0\0\x10CR\x02\0"s, "TIF"},
      {"\x8AMNG\r\n\x1A\n\0\0\0\x1CMHDR"s, "MNG"},
      {"\x89LZO\0\r\n\x1A\n\x10\x30"s, "LZO"},
      {"LZIP\x01\x0C"s, "LZ"},
      {"LZIP\x02\x0C"s, ""},
      {"caff\0\x01\0\0desc"s, "CAF"},
      {"caff\0\x02\0\0desc"s, ""},
      {"SDPX\0\0\x20\0V2.0\0"s, "DPX"},
      {"XPDS\0\x20\0\0V1.0\0"s, "DPX"},
      {"SDPX\0\0\x20\0V3.0\0"s, ""},
      {"#?RADIANCE\nFORMAT=32-bit_rle_rgbe"s, "HDR"},
      {"#?RGBE\r\n"s, "HDR"},
      {"#?RADIANCEX\n"s, ""},
      {"MATLAB 5.0 MAT-file, Platform: GLNXA64"s, "MAT"},
      {"MATLAB 7.3 MAT-file, Platform: GLNXA64"s, "MAT"},
      {"MATLAB 6.0 MAT-file"s, ""},
      {"/* XPM */\nstatic char * x[] = {"s, "XPM"},
      {"<?php\necho 1;"s, "PHP"},
      {"<?php echo 1;"s, "PHP"},
      {"<?phpx"s, ""},
      {"\xDE\x12\x04\x95\0\0\0\0\x02\0\0\0\x1C\0\0\0\x2C\0\0\0"s, "MO"},
      {"\x95\x04\x12\xDE\0\0\0\0\0\0\0\x02\0\0\0\x1C\0\0\0\x2C"s, "MO"},
      {"\xDE\x12\x04\x95\0\0\x02\0\x02\0\0\0\x1C\0\0\0\x2C\0\0\0"s, ""},  // revision 2
      {"!BDN\x10\x20\x30\x40SM\x17\0\x13\0\x01"s, "PST"},
      {"!BDN\x10\x20\x30\x40XX\x17\0\x13\0\x01"s, ""},
      {"\0\x01\0\0Standard Jet DB\0\x01"s, "MDB"},
      {"\0\x01\0\0Standard ACE DB\0\x01"s, ""},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x"s, "ICS"},
      {"BEGIN:VCALENDAR\nPRODID:x\nVERSION:2.0\n"s, "ICS"},
      {"BEGIN:VCALENDAR\r\nVERSION:1.0\r\n"s, "VCS"},
      {"BEGIN:VCALENDAR\r\nVERSION:2.0;X=1\r\n"s, ""},
      {"BEGIN:VCALENDAR\r\nPRODID:x\r\n"s, ""},  // no version in sight
      {"\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
       "ftypjp2 \0\0\0\0"s,
       "JP2"},
      {"\0\0\0\x0CjP  \r\n\x87\n\0\0\0\x14"
       "ftypjxl \0\0\0\0"s,
       ""},
      {"\xFF\x4F\xFF\x51\0\x2F\0\0"s, "J2K"},
      {"\x01\0\0\0\x6C\0\0\0"s + std::string(32, '\0') + " EMF\0\0\x01\0"s, "EMF"},
      {"\x01\0\0\0\x6C\0\0\0"s + std::string(32, '\0') + " EMF\0\0\x02\0"s, ""},
  };
  // Several rows depend on fixed offsets. The 32 NULs place " EMF" at offset 40, after 8 bytes of
  // record type and size, and "CR" must stand at offset 8 behind a little-endian TIFF header.
  // Changing the filler moves the mark and turns a hit into a miss.
  for (const auto& [start, extension] : cases) {
    // PrintToString writes NULs and control bytes as escapes, so a failing binary row can be read
    // in the log.
    EXPECT_EQ(verdict_for(start), extension) << ::testing::PrintToString(start);
  }
}

// Formats whose extension only whole names carry: named under F (with X),
// and without F the verdict they get without it.
TEST(ExtendedTable, RowsOnlyWholeNamesCarry) {
  // Each row carries both expectations, because the same bytes are judged twice. "-" again stands
  // for a still image without a name.
  struct Case {
    std::string start;
    std::string whole;    // under F
    std::string without;  // without F
  };
  // The "PK" of the next member marks where the type string ends. That is what separates this row
  // from "epub+zipx", which begins with the same characters and has to stay ZIP.
  const std::string epub = zip_member("mimetype", "application/epub+zip") + "PK";
  const Case cases[] = {
      {"RIFF\x20\x00\x00\x00WEBPVP8 "s, "WEBP", ""},
      {"RIFF\x20\x00\x00\x00WEBXVP8 "s, "", ""},
      {"fLaC\x00\x00\x00\x22"s, "FLAC", ""},
      {"fLaX\x00\x00\x00\x22"s, "", ""},
      {"wOFF\x00\x01\x00\x00"s, "WOFF", ""},
      {"wOF2\x00\x01\x00\x00"s, "WOFF2", ""},
      {"wOF3\x00\x01\x00\x00"s, "", ""},
      {"\x00\x00\x00\x18"
       "ftypheic"s,
       "HEIC", "-"},
      {"\x00\x00\x00\x18"
       "ftypmif1"s,
       "HEIF", "-"},
      {"\x00\x00\x00\x18"
       "ftypavif"s,
       "AVIF", "-"},
      {"\x00\x00\x00\x18"
       "ftypisom"s,
       "MP4", "MP4"},
      {epub, "EPUB", "ZIP"},
      {zip_member("mimetype", "application/epub+zipx") + "PK", "ZIP", "ZIP"},
  };
  for (const Case& c : cases) {
    for (const bool whole : {true, false}) {
      // A fresh data area for each pass keeps the verdict under F from leaving anything behind for
      // the pass without it.
      DataArea area;
      prepare_data_area(area);
      const std::string record = record_of(c.start);
      std::copy(record.begin(), record.end(), area.HEADER.begin());
      // The third argument is the F setting. verdict_for does not pass it, so this loop repeats
      // that helper's steps.
      const Verdict verdict = identify_header(area, true, whole);
      const std::string got = verdict.still_image ? "-" : std::string(verdict.extension);
      EXPECT_EQ(got, whole ? c.whole : c.without) << c.start << (whole ? " under F" : "");
    }
  }
}

TEST(ExtendedTable, RefinesAContainerToTheFormatItHolds) {
  // The type begins at offset 38 (30 of header, 8 of "mimetype"), and this prefix has 35
  // characters, so 7 of the record's 80 bytes are left for the kind. "text" fits and is followed
  // by "PK", but "presentation" is cut to "present" and must be accepted like that.
  // "text-template" shows as "text-te" and must be refused.
  const std::string odf = "application/vnd.oasis.opendocument.";
  const std::pair<std::string, std::string> cases[] = {
      {zip_member("mimetype", odf + "text") + "PK\x03\x04", "ODT"},
      {zip_member("mimetype", odf + "spreadsheet") + "PK\x03\x04", "ODS"},
      {zip_member("mimetype", odf + "presentation") + "PK\x03\x04", "ODP"},
      {zip_member("mimetype", odf + "graphics") + "PK\x03\x04", "ODG"},
      {jar_first_member(), "JAR"},
      {zip_member("META-INF/MANIFEST.MF", "Manifest-Version: 1.0"), "JAR"},
      {zip_member("meta-inf/manifest.mf", "Manifest-Version: 1.0"), "JAR"},
      // A META-INF/ without the jar tool's field (an OpenDocument template's,
      // followed by manifest.xml) stays ZIP.
      {zip_member("META-INF/", "PK\x03\x04"), "ZIP"},
      {zip_member("META-INF/LICENSE", "text"), "ZIP"},
      {"<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">"s, "SVG"},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- drawn --><!DOCTYPE svg><svg>"s, "SVG"},
      {ogg_page("\x80theora\x03\x02\x01"), "OGV"},
      // Near misses: the container's own verdict stays.
      {zip_member("mimetype", odf + "text-template") + "PK", "ZIP"},
      {zip_member("mimetype", "application/epub+zip") + "PK", "ZIP"},
      {zip_member("mimetype", odf + "text", 8) + "PK", "ZIP"},  // compressed
      {zip_member("mimetypes", odf + "text"), "ZIP"},
      {zip_member("META-INF", "/x"), "ZIP"},
      {zip_member("ameta-INF/", ""), "ZIP"},
      {"<?xml version=\"1.0\"?>\n<svgx>"s, "XML"},
      {"<?xml version=\"1.0\"?>\n<html><svg>"s, "HTM"},
      {"<?xml version=\"1.0\"?>" + std::string(60, ' ') + "<svg>", "XML"},  // past the record
      {ogg_page("\x01vorbis\0\0\0\0"), "OGG"},
      {ogg_page("\x80theorb"), "OGG"},
  };
  for (const auto& [start, extension] : cases) {
    EXPECT_EQ(verdict_for(start), extension) << start;
    // Without X the eight's verdict stays, byte for byte.
    const std::string plain = verdict_for(start, false);
    // The containers here are ZIP, which is one of the eight, and XML and Ogg, which are not.
    // Without X these two outcomes are therefore the only ones possible.
    EXPECT_TRUE(plain == "" || plain == "ZIP") << start;
    // With no plain verdict there is no container to compare, so the expected extension takes its
    // place.
    EXPECT_TRUE(same_container(plain.empty() ? extension : plain, verdict_for(start))) << start;
  }
}

TEST(ExtendedTable, MarkupPastTheRecordGetsNoVerdict) {
  // Only "<h" falls within the record, as bytes 79 and 80. A tag that is cut off must not be
  // guessed from its beginning.
  EXPECT_EQ(verdict_for(std::string(78, ' ') + "<html>"), "");
  // The comment's 23 characters and 60 blanks make 83, so the whole tag lies outside. Skipping
  // comments and blanks has to stop at the record's end.
  EXPECT_EQ(verdict_for("<!-- a long comment -->" + std::string(60, ' ') + "<html>"), "");
}

// ---- why lines and size verdicts --------------------------------------------

std::string why_for(const std::string& content, bool extended, bool record_read = true) {
  // With record_read false, HEADER stays as prepare_data_area left it and why_line is told so.
  // This is how an empty file is played.
  DataArea area;
  prepare_data_area(area);
  if (record_read) {
    const std::string record = record_of(content);
    std::copy(record.begin(), record.end(), area.HEADER.begin());
  }
  return why_line(identify_header(area, extended), area.HEADER, record_read, extended);
}

// Positions count from 1. JFIF at offset 6 is reported as bytes 7-10, and after a three-byte mark
// and a newline "<html" is bytes 5-9, without its closing bracket.
TEST(WhyLine, SaysWhichPositionsDecidedAndTheirBytes) {
  EXPECT_EQ(why_for("GIF89a", false), "Why: GIF, bytes 1-3 hold 47 49 46");
  EXPECT_EQ(why_for("\xFF\xD8\xFF\xE0\x00\x10JFIF"s, false),
            "Why: JPG, bytes 7-10 hold 4A 46 49 46");
  EXPECT_EQ(why_for("\x00\x00\x00\x18"
                    "ftypM4A "s,
                    true),
            "Why: M4A, bytes 5-12 hold 66 74 79 70 4D 34 41 20");
  EXPECT_EQ(why_for("\x0A\x05\x01\x08"s, true), "Why: PCX, bytes 1-4 hold 0A 05 01 08");
  EXPECT_EQ(why_for("\xEF\xBB\xBF\n<html>"s, true), "Why: HTM, bytes 5-9 hold 3C 68 74 6D 6C");
  EXPECT_EQ(why_for("\x00\x00\x00\x18"
                    "ftypavif"s,
                    true),
            "Why: no verdict, a still image: bytes 5-12 hold 66 74 79 70 61 76 69 66");
}

TEST(WhyLine, ARefinedVerdictSaysTheContainerAndWhatToldTheFormat) {
  EXPECT_EQ(why_for(zip_member("mimetype", "application/vnd.oasis.opendocument.text") + "PK", true),
            "Why: ZIP, bytes 1-2 hold 50 4B; first member mimetype: OpenDocument text");
  EXPECT_EQ(why_for(jar_first_member(), true),
            "Why: ZIP, bytes 1-2 hold 50 4B; Java's manifest: a Java archive");
  // Here the range covers 8 bytes, the mark and "<?xml", but only five are printed before the
  // dots, which leaves room for the reason that follows.
  EXPECT_EQ(why_for("\xEF\xBB\xBF<?xml version=\"1.0\"?><svg>"s, true),
            "Why: XML, bytes 1-8 hold EF BB BF 3C 3F ...; root element svg: an SVG drawing");
}

TEST(WhyLine, NoMatchShowsTheFirst12BytesOrThatTheFileIsEmpty) {
  EXPECT_EQ(why_for("plain text, no signature", true),
            "Why: no signature matches; bytes 1-12 hold 70 6C 61 69 6E 20 74 65 78 74 2C 20");
  // Without the extended table the line points to it, in fewer bytes.
  const std::string hinted = why_for("plain text, no signature", false);
  // The count comes from the table itself, so adding a row there does not break this text. Its
  // digits still add to the line's length, which the next check limits.
  EXPECT_EQ(hinted, "Why: no signature matches; bytes 1-3 hold 70 6C 61; (+X) tries " +
                        std::to_string(extended_table_formats()) + " more formats");
  EXPECT_LE(hinted.size(), LINE_WIDTH);
  EXPECT_EQ(why_for("", false, false), "Why: no signature matches; the file is empty");
}

TEST(WhyLine, EveryLineFitsTheConsole) {
  for (const Fixture& f : fixtures()) {
    EXPECT_LE(why_for(f.content, true).size(), LINE_WIDTH) << f.file;
  }
  const std::string asf = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s;
  // Sixteen bytes come to 73 characters in this line and are printed in full, without the dots.
  EXPECT_EQ(why_for(asf, true),
            "Why: ASF, bytes 1-16 hold 30 26 B2 75 8E 66 CF 11 A6 D9 00 AA 00 62 CE 6C");
  // The mark's 3 bytes and 60 newlines put the tag at byte 64, and its 14 matched characters end
  // at 77, just inside the record. The bytes are shown in the case the file has.
  const std::string html = "\xEF\xBB\xBF" + std::string(60, '\n') + "<!DOCTYPE html>";
  EXPECT_EQ(why_for(html, true),
            "Why: HTM, bytes 64-77 hold 3C 21 44 4F 43 54 59 50 45 20 68 74 6D 6C");
}

// The real size is a separate argument, so a test can claim gigabytes without building them. An
// empty optional means the format declares no size, whereas a line saying that the header declares
// none is a result of its own.
std::optional<std::string> size_for(const std::string& content, std::uint64_t real) {
  DataArea area;
  prepare_data_area(area);
  const std::string record = record_of(content);
  std::copy(record.begin(), record.end(), area.HEADER.begin());
  return size_line(identify_header(area, true), area.HEADER, real);
}

// Lowest byte first, each cast keeping 8 bits: 1000 is 3E8 hex and becomes E8 03 00 00.
std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

// This gives the 30 header bytes only; name and extra field exist just as lengths. The 10 NULs
// cover method, time, date and checksum, which puts the sizes at offset 18 and the lengths at 26
// and 28. The one size is written as both compressed and uncompressed.
std::string zip_header(std::uint16_t flags, std::uint32_t compressed, std::uint16_t name,
                       std::uint16_t extra) {
  std::string h = "PK\x03\x04\x14\x00"s;
  h += {static_cast<char>(flags), static_cast<char>(flags >> 8)};
  h += std::string(10, '\0');
  h += le32(compressed) + le32(compressed);
  h += {static_cast<char>(name), static_cast<char>(name >> 8), static_cast<char>(extra),
        static_cast<char>(extra >> 8)};
  return h;
}

TEST(SizeVerdict, DeclaredSizeAgainstTheRealOne) {
  const std::string bmp = "BM" + le32(1000);
  EXPECT_EQ(size_for(bmp, 1000), "Size: complete, 1000 bytes as the header declares");
  EXPECT_EQ(size_for(bmp, 600), "Size: truncated, holds 600 of 1000 bytes");
  EXPECT_EQ(size_for(bmp, 1010), "Size: 10 bytes past the declared end at 1000");
  EXPECT_EQ(size_for("BM" + le32(0), 1010), "Size: the header declares no size");
  // A RIFF size leaves out its first 8 bytes, so 991 means an end at 999. That is odd, so one pad
  // byte is allowed and 1000 is complete too. At 1001 the excess is counted from 999 again, hence
  // 2 bytes and not 1.
  const std::string wav = "RIFF" + le32(991) + "WAVEfmt ";
  EXPECT_EQ(size_for(wav, 999), "Size: complete, 999 bytes as the header declares");
  EXPECT_EQ(size_for(wav, 1000), "Size: complete, 1000 bytes as the header declares")
      << "one pad byte after an odd size";
  EXPECT_EQ(size_for(wav, 1001), "Size: 2 bytes past the declared end at 999");
  EXPECT_EQ(size_for("RIFF" + le32(0xFFFFFFFF) + "WAVE", 5000),
            "Size: the header declares no size");
  // FORM stores its size with the highest byte first: 00 00 03 E8 is 1000, plus 8 gives 1008. Read
  // the other way round it would be a huge number and the file would appear truncated.
  EXPECT_EQ(size_for("FORM\x00\x00\x03\xE8"
                     "AIFF"s,
                     1008),
            "Size: complete, 1008 bytes as the header declares");
  EXPECT_EQ(size_for("RIFF" + le32(100) + "RMID", 50), "Size: truncated, holds 50 of 108 bytes");
  EXPECT_EQ(size_for("RIFF" + le32(100) + "ACON", 108),
            "Size: complete, 108 bytes as the header declares");
  // One byte, N bytes.
  EXPECT_EQ(size_for(bmp, 1001), "Size: 1 byte past the declared end at 1000");
  EXPECT_EQ(size_for("BM" + le32(1), 1), "Size: complete, 1 byte as the header declares");
  EXPECT_EQ(size_for(zip_header(0, 500, 8, 4), 1),
            "Size: truncated, holds 1 byte, the first member ends at 542");
  // The eight find AVI at 9 whatever stands at 1.
  EXPECT_EQ(size_for("XXXX" + le32(100) + "AVI ", 50), "Size: the header declares no size");
  // Past 4 GiB the full size counts.
  EXPECT_EQ(size_for(bmp, (std::uint64_t{1} << 32) + 1000),
            "Size: 4294967296 bytes past the declared end at 1000");
  EXPECT_EQ(size_for("GIF89a", 1000), std::nullopt) << "GIF declares no size of its own";
}

TEST(SizeVerdict, ZipFirstMember) {
  // The member ends after header, name, extra field and data: 30 + 8 + 4 + 500 = 542. What follows
  // cannot be judged from the first header, so the line vouches for this member only.
  EXPECT_EQ(size_for(zip_header(0, 500, 8, 4), 1000),
            "Size: the first member is whole, it ends at 542 of 1000 bytes");
  EXPECT_EQ(size_for(zip_header(0, 500, 8, 4), 300),
            "Size: truncated, holds 300 bytes, the first member ends at 542");
  // Flag 08 says that the sizes come after the data, so the zero here is not a size. In the next
  // case FFFFFFFF marks a size kept elsewhere, and an archive that starts with PK 05 06 has no
  // first member.
  EXPECT_EQ(size_for(zip_header(0x08, 0, 8, 0), 300), "Size: the header declares no size");
  EXPECT_EQ(size_for(zip_header(0, 0xFFFFFFFF, 8, 20), 300), "Size: the header declares no size");
  EXPECT_EQ(size_for("PK\x05\x06"s, 22), "Size: the header declares no size");
}

TEST(SizeVerdict, AnAviGoesOnPastItsFirstRiffChunk) {
  // A file of more than 1 GiB: a RIFF/AVI chunk, then RIFF/AVIX chunks.
  const std::string avi = "RIFF" + le32(1000) + "AVI LIST";
  EXPECT_EQ(size_for(avi, 1008), "Size: complete, 1008 bytes as the header declares");
  // The 24 bytes after 1008 are not reported as excess, because a large AVI continues with more
  // chunks. The WAV of the same sizes at the end of this test is the contrast.
  EXPECT_EQ(size_for(avi, 1032), "Size: the first chunk is whole, it ends at 1008 of 1032 bytes");
  EXPECT_EQ(size_for(avi, 900), "Size: truncated, holds 900 of 1008 bytes");
  // 1001 + 8 is 1009, and the pad byte makes 1010. Without allowing for it the line would speak of
  // a first chunk with something behind it.
  EXPECT_EQ(size_for("RIFF" + le32(1001) + "AVI LIST", 1010),
            "Size: complete, 1010 bytes as the header declares")
      << "the pad byte after an odd size is the chunk's own";
  // A WAV is one chunk: what follows it is past its end.
  EXPECT_EQ(size_for("RIFF" + le32(1000) + "WAVEfmt ", 1032),
            "Size: 24 bytes past the declared end at 1008");
}

TEST(SizeVerdict, EveryLineFitsTheConsoleWhateverTheSizes) {
  // These headers declare the largest and smallest sizes for each kind of line, with FFFFFFFF and
  // values just below it. Combined with 20-digit real sizes they give the longest texts.
  const std::string headers[] = {
      "BM" + le32(0xFFFFFFFF),
      "BM" + le32(1),
      "RIFF" + le32(0xFFFFFFFE) + "AVI LIST",
      "RIFF" + le32(0xFFFFFFFD) + "WAVEfmt ",
      "FORM" + "\xFF\xFF\xFF\xFE"s + "AIFF",
      zip_header(0, 0xFFFFFFFE, 0xFFFF, 0xFFFF),
      zip_header(0, 1, 0, 0),
  };
  const std::uint64_t top = ~std::uint64_t{0};
  for (const std::string& header : headers) {
    for (const std::uint64_t real : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 32,
                                     std::uint64_t{9'000'000'000'000'000'000u}, top - 1, top}) {
      const auto line = size_for(header, real);
      // ASSERT is needed because the next line reads the optional, which must hold a value.
      ASSERT_TRUE(line);
      EXPECT_LE(line->size(), 79u) << *line;
    }
  }
  // The end is 30 + 4294967294 + 65535 + 65535 = 4295098394, more than 32 bits hold, so the sum
  // has to be made in 64 bits. With so many digits the line uses a shorter wording than the usual
  // one.
  EXPECT_EQ(size_for(zip_header(0, 0xFFFFFFFE, 0xFFFF, 0xFFFF), 9'000'000'000'000'000'000u),
            "Size: first member whole, ends at 4295098394 of 9000000000000000000 bytes");
}

TEST(SizeVerdict, RealFilesAreWholeAndTheirCutCopiesTruncated) {
  for (const Fixture& f : fixtures()) {
    // These are the fixture types whose header states a size that size_line can check. Formats
    // refined from ZIP, such as ODT, are left out by the exact comparison.
    if (f.extension != "BMP" && f.extension != "WAV" && f.extension != "AVI" &&
        f.extension != "ZIP" && f.extension != "AIF") {
      continue;
    }
    const auto whole = size_for(f.content, f.content.size());
    SCOPED_TRACE(f.file);
    ASSERT_TRUE(whole) << f.file;
    EXPECT_TRUE(whole->starts_with("Size: complete") ||
                whole->starts_with("Size: the first member is whole"))
        << f.file << ": " << *whole;
    // The bytes stay complete and only the claimed size shrinks to 100. A new fixture of these
    // types must therefore declare an end beyond 100 bytes, for a ZIP that of its first member.
    const auto cut = size_for(f.content, 100);
    EXPECT_TRUE(cut && cut->starts_with("Size: truncated")) << f.file;
  }
}

// ---- the settings in a whole run --------------------------------------------

TEST(RunEffects, LettersInAnyCombinationOrderAndGrouping) {
  // The expected values are positional, in the order no_change, why, extended, list, undo; fields
  // left out are false. A later (-N) takes back an earlier (+N), a digit after the letter changes
  // nothing here, and D and S touch none of the five.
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
  };
  for (const auto& [command, expected] : cases) {
    CommandText kept;
    OptionSettings options;
    CAPTURE_COMMAND_TEXT(command, kept, options);
    const RunEffects got = effects_of(options);
    // Comparing field by field makes a failure name the setting that went wrong.
    EXPECT_EQ(got.no_change, expected.no_change) << command;
    EXPECT_EQ(got.why, expected.why) << command;
    EXPECT_EQ(got.extended, expected.extended) << command;
    EXPECT_EQ(got.list, expected.list) << command;
    EXPECT_EQ(got.undo, expected.undo) << command;
  }
}

// The text may have at most 79 characters: the subtraction is unsigned, and a longer text would
// wrap to an enormous count of blanks.
std::string line79(const std::string& text) {
  return text + std::string(79 - text.size(), ' ') + "\r\n";
}

// Set up the files or stdin in os first, then call run once. The fake system outlives the Run
// object, so output, files and call counts can be checked afterwards.
struct WholeRun {
  FakeOs os;
  std::uint8_t status = 0;
  void run(const std::string& command) {
    os.command = command;
    Run r(os);
    status = testing::run_to_end(r);
  }
};

const std::string GIF = "GIF89a" + std::string(100, '\0');

// Asked why, a refused rename says why as the dry run would.
TEST(WhySetting, ARefusedRenameSaysWhy) {
  WholeRun r;
  r.os.files["FOO.BAR"] = GIF;
  r.os.files["FOO.GIF"] = "kept";
  r.run(" (+W) FOO.BAR");
  EXPECT_EQ(r.status, STATUS_RENAME_REFUSED);
  EXPECT_EQ(r.os.stdout_bytes, BANNER_LINE + "Why: GIF, bytes 1-3 hold 47 49 46\r\n" +
                                   line79("FOO.BAR not changed: FOO.GIF exists"));
  // The same refusal without W leaves nothing but the banner, so both lines above are owed to the
  // setting.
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
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.os.count(Call::rename), 0u);
  // The whole file map is compared, so a created, deleted or rewritten file would show even if
  // rename was never called.
  EXPECT_EQ(r.os.files, (std::map<std::string, std::string>{{"FOO.BAR", GIF}}));
}

TEST(DryRun, SaysWhyItWouldNotChange) {
  struct Case {
    std::string command;
    std::map<std::string, std::string> files;
    std::string line;
  };
  // PICTURE.GIF already has the right extension, so the name in its way is its own.
  // "DIRECTORYNAME\PI" is the given path cut to 16 characters, and so is "PI:ABCDEFGHIJKLM". Since
  // a different file has that second name, a rename would hit a file that was never read.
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
  // Here the bytes come from the console, so there is no file that could be renamed although a GIF
  // was recognised.
  console.os.stdin_bytes = "GIF89a\n";
  console.run(" (+N) CON");
  EXPECT_EQ(console.os.stdout_bytes,
            BANNER_LINE + "\r\n\n" +
                line79("CON would not change: it does not name the file that was read"));
  EXPECT_EQ(console.status, 2);
}

TEST(WhyLine, ComesBeforeTheReportAndNotAfterARunError) {
  WholeRun r;
  // The file really has 2 + 4 + 194 = 200 bytes and declares 300. A truncated file is still
  // renamed and the status is 0: the size line only informs.
  r.os.files["B.CHK"] = "BM" + le32(300) + std::string(194, '\0');
  r.run(" (+W) B.CHK");
  EXPECT_EQ(r.os.stdout_bytes, BANNER_LINE + "Why: BMP, bytes 1-2 hold 42 4D\r\n" +
                                   "Size: truncated, holds 200 of 300 bytes\r\n" +
                                   line79("B.CHK changed to B.BMP") + " \r\n");
  EXPECT_EQ(r.status, 0);

  // The run error comes before any verdict, so neither a why line nor a report may follow the
  // banner.
  WholeRun missing;
  missing.run(" (+W) MISSING.DAT");
  EXPECT_EQ(missing.os.stdout_bytes, BANNER_LINE + "\r\nRun time error number: 013");

  WholeRun text;
  // Without a verdict the why line is the last output: there is no report line, and the status is
  // 1.
  text.os.files["T.TXT"] = std::string(100, 't');
  text.run(" (+W) T.TXT");
  EXPECT_EQ(text.os.stdout_bytes,
            BANNER_LINE + "Why: no signature matches; bytes 1-3 hold 74 74 74; (+X) tries " +
                std::to_string(extended_table_formats()) + " more formats\r\n");
  EXPECT_EQ(text.status, 1);
}

}  // namespace
}  // namespace queltrix
