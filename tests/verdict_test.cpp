// What a verdict says for itself: the why line and the size line, each
// fitting the console.
#include "identify/verdict.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "identify/size_rules.h"
#include "support/sample_headers.h"
#include "support/verdicts.h"

namespace queltrix {
namespace {

using testing::dbase_header;
using testing::Fixture;
using testing::fixtures;
using testing::InBlock;
using testing::jar_first_member;
using testing::le32;
using testing::record_of;
using testing::tar_first_header;
using testing::zip_header;
using testing::zip_member;
using namespace std::string_literals;

// ---- why lines and size verdicts --------------------------------------------

std::string why_for(const std::string& content, bool extended, bool record_read = true) {
  // Only the record reaches HEADER, never the rest of the content. std::copy checks no bound, so
  // the record must fit HEADER; with record_read false the area stays as prepare_data_area left
  // it.
  DataArea area;
  prepare_data_area(area);
  if (record_read) {
    const std::string record = record_of(content);
    std::copy(record.begin(), record.end(), area.HEADER.begin());
  }
  return why_line(identify_header(area, extended), area.HEADER, record_read, extended);
}

TEST(WhyLine, SaysWhichPositionsDecidedAndTheirBytes) {
  // Positions in the line count from 1, and only the bytes that decided are listed: the 89a after
  // GIF is left out.
  EXPECT_EQ(why_for("GIF89a", false), "Why: GIF, bytes 1-3 hold 47 49 46");
  // The s suffix keeps the NUL in the middle; as a plain C string the text would end before JFIF,
  // which starts at offset 6 and so at position 7.
  EXPECT_EQ(why_for("\xFF\xD8\xFF\xE0\x00\x10JFIF"s, false),
            "Why: JPG, bytes 7-10 hold 4A 46 49 46");
  // The literal is split because f is a hex digit and would be read as part of the \x18 escape.
  EXPECT_EQ(why_for("\x00\x00\x00\x18"
                    "ftypM4A "s,
                    true),
            "Why: M4A, bytes 5-12 hold 66 74 79 70 4D 34 41 20");
  EXPECT_EQ(why_for("\x0A\x05\x01\x08"s, true), "Why: PCX, bytes 1-4 hold 0A 05 01 08");
  // Three bytes of byte order mark and a newline come first, so the tag starts at position 5.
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
  // The eight bytes written out would make a line of 82 characters. Five and the dots make 77; a
  // sixth would make 80, past the console's 79.
  EXPECT_EQ(why_for("\xEF\xBB\xBF<?xml version=\"1.0\"?><svg>"s, true),
            "Why: XML, bytes 1-8 hold EF BB BF 3C 3F ...; root element svg: an SVG drawing");
}

TEST(WhyLine, NoMatchShowsTheFirst12BytesOrThatTheFileIsEmpty) {
  EXPECT_EQ(why_for("plain text, no signature", true),
            "Why: no signature matches; bytes 1-12 hold 70 6C 61 69 6E 20 74 65 78 74 2C 20");
  // Without the extended table the line points to it, in fewer bytes.
  const std::string hinted = why_for("plain text, no signature", false);
  // The count is asked of the table, so a format added there does not break this test; the width
  // check below then covers a count that gains a digit.
  EXPECT_EQ(hinted, "Why: no signature matches; bytes 1-3 hold 70 6C 61; (+X) tries " +
                        std::to_string(extended_table_formats()) + " more formats");
  EXPECT_LE(hinted.size(), LINE_WIDTH);
  // With record_read false there are no bytes to show, and the line says so in place of a byte
  // list.
  EXPECT_EQ(why_for("", false, false), "Why: no signature matches; the file is empty");
}

TEST(WhyLine, EveryLineFitsTheConsole) {
  for (const Fixture& f : fixtures()) {
    EXPECT_LE(why_for(f.content, true).size(), LINE_WIDTH) << f.file;
    EXPECT_LE(InBlock(f.content).why().size(), LINE_WIDTH) << f.file;
  }
  const std::string asf = "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"s;
  // Sixteen bytes still fit without dots: 26 characters of text and 47 of hex make 73.
  EXPECT_EQ(why_for(asf, true),
            "Why: ASF, bytes 1-16 hold 30 26 B2 75 8E 66 CF 11 A6 D9 00 AA 00 62 CE 6C");
  // Three bytes of mark and 60 newlines are 63 bytes, so the tag starts at position 64; its 14
  // bytes end at 77, without the closing bracket.
  const std::string html = "\xEF\xBB\xBF" + std::string(60, '\n') + "<!DOCTYPE html>";
  EXPECT_EQ(why_for(html, true),
            "Why: HTM, bytes 64-77 hold 3C 21 44 4F 43 54 59 50 45 20 68 74 6D 6C");
}

// The size line as a run under X gives it, on the first block; the checks of
// the eight's headers are not told the size, which the line compares.
std::optional<std::string> size_for(const std::string& content, std::uint64_t real) {
  // The real size is passed apart from the content, so a header of a few bytes can stand for a
  // file of any size, even one past 4 GiB.
  const InBlock found(content, false, 0);
  return size_line(found.verdict, evidence_of(found.area, found.beyond), real);
}

// A bitmap's file header of the size given, and its information header's
// size.
std::string bmp_start(std::uint32_t declared) {
  // Little-endian fields: the file size, a reserved zero, the pixel data's offset and the
  // information header's size. The offset 54 is the 14 bytes of file header plus those 40.
  return "BM" + le32(declared) + le32(0) + le32(54) + le32(40);
}

TEST(SizeVerdict, DeclaredSizeAgainstTheRealOne) {
  const std::string bmp = bmp_start(1000);
  EXPECT_EQ(size_for(bmp, 1000), "Size: complete, 1000 bytes as the header declares");
  EXPECT_EQ(size_for(bmp, 600), "Size: truncated, holds 600 of 1000 bytes");
  EXPECT_EQ(size_for(bmp, 1010), "Size: 10 bytes past the declared end at 1000");
  EXPECT_EQ(size_for(bmp_start(0), 1010), "Size: the header declares no size");
  // A RIFF size leaves out the eight bytes of tag and size before it, so 991 declares a file of
  // 999 bytes.
  const std::string wav = "RIFF" + le32(991) + "WAVEfmt ";
  EXPECT_EQ(size_for(wav, 999), "Size: complete, 999 bytes as the header declares");
  EXPECT_EQ(size_for(wav, 1000), "Size: complete, 1000 bytes as the header declares")
      << "one pad byte after an odd size";
  // The excess is counted from the declared end at 999, not from the pad byte's end at 1000, hence
  // 2 bytes and not 1.
  EXPECT_EQ(size_for(wav, 1001), "Size: 2 bytes past the declared end at 999");
  EXPECT_EQ(size_for("RIFF" + le32(0xFFFFFFFF) + "WAVE", 5000),
            "Size: the header declares no size");
  // FORM sizes are big-endian: 00 00 03 E8 is 1000, and the eight bytes before the chunk's data
  // make 1008. The literal is split because A is a hex digit.
  EXPECT_EQ(size_for("FORM\x00\x00\x03\xE8"
                     "AIFF"s,
                     1008),
            "Size: complete, 1008 bytes as the header declares");
  EXPECT_EQ(size_for("RIFF" + le32(100) + "RMID", 50), "Size: truncated, holds 50 of 108 bytes");
  EXPECT_EQ(size_for("RIFF" + le32(100) + "ACON", 108),
            "Size: complete, 108 bytes as the header declares");
  // One byte, N bytes.
  EXPECT_EQ(size_for(bmp, 1001), "Size: 1 byte past the declared end at 1000");
  EXPECT_EQ(size_for(bmp_start(1), 1), "Size: complete, 1 byte as the header declares");
  EXPECT_EQ(size_for(zip_header(0, 500, 8, 4), 1),
            "Size: truncated, holds 1 byte, the first member ends at 542");
  // Under X an AVI is a RIFF file: AVI at 9 alone is no verdict, and has no
  // size line.
  EXPECT_EQ(size_for("XXXX" + le32(100) + "AVI ", 50), std::nullopt);
  // Past 4 GiB the full size counts.
  EXPECT_EQ(size_for(bmp, (std::uint64_t{1} << 32) + 1000),
            "Size: 4294967296 bytes past the declared end at 1000");
  // No line at all differs from "the header declares no size", which is for a format that has a
  // size field but no usable value in it.
  EXPECT_EQ(size_for("GIF89a", 1000), std::nullopt) << "GIF declares no size of its own";
  // More formats of the extended table that declare their size.
  const std::string eot =
      le32(5000) + le32(4000) + "\x01\x00\x02\x00"s + std::string(22, '\0') + "\x4C\x50"s;
  // The first field, 5000, is the size compared; the 4000 after it is not.
  EXPECT_EQ(size_for(eot, 4096), "Size: truncated, holds 4096 of 5000 bytes");
  // In DER, 30 opens a sequence and 82 says two length bytes follow: 01 F4 is 500, and these four
  // bytes make 504.
  const std::string certificate = "\x30\x82\x01\xF4\x30\x82\x01\x9A\xA0\x03\x02\x01\x02\x02"s;
  EXPECT_EQ(size_for(certificate, 504), "Size: complete, 504 bytes as the header declares");
  EXPECT_EQ(size_for(dbase_header('\x03'), 65 + 2 * 16 + 1),
            "Size: complete, 98 bytes as the header declares")
      << "an end mark after the records";
  // Tar works in blocks of 512 bytes: one for the member's header and one for its data end at
  // 1024. The s suffix keeps the magic's closing NUL.
  EXPECT_EQ(size_for(tar_first_header("notes.txt", "ustar  \0"s), 1024),
            "Size: the first member is whole, it ends at 1024 of 1024 bytes");
  EXPECT_EQ(size_for(tar_first_header("notes.txt", "ustar  \0"s), 700),
            "Size: truncated, holds 700 bytes, the first member ends at 1024");
  EXPECT_EQ(size_for("gimp xcf file\0\0\0\x01\x00"s, 1000), std::nullopt);
}

TEST(SizeVerdict, ZipFirstMember) {
  // The end is 30 bytes of fixed header, 8 of name, 4 of extra field and 500 of data: 542. Bytes
  // after it are no excess, since an archive goes on past its first member.
  EXPECT_EQ(size_for(zip_header(0, 500, 8, 4), 1000),
            "Size: the first member is whole, it ends at 542 of 1000 bytes");
  EXPECT_EQ(size_for(zip_header(0, 500, 8, 4), 300),
            "Size: truncated, holds 300 bytes, the first member ends at 542");
  // Flag 0x08 puts the sizes after the data, so the zero here is not a size.
  EXPECT_EQ(size_for(zip_header(0x08, 0, 8, 0), 300), "Size: the header declares no size");
  // All ones marks a ZIP64 member, whose real size stands in the extra field; taken as a number it
  // would make the file look truncated.
  EXPECT_EQ(size_for(zip_header(0, 0xFFFFFFFF, 8, 20), 300), "Size: the header declares no size");
  // An end record alone is an empty archive, with no first member to measure.
  EXPECT_EQ(size_for("PK\x05\x06"s, 22), "Size: the header declares no size");
}

TEST(SizeVerdict, AnAviGoesOnPastItsFirstRiffChunk) {
  // A file of more than 1 GiB: a RIFF/AVI chunk, then RIFF/AVIX chunks.
  const std::string avi = "RIFF" + le32(1000) + "AVI LIST";
  EXPECT_EQ(size_for(avi, 1008), "Size: complete, 1008 bytes as the header declares");
  EXPECT_EQ(size_for(avi, 1032), "Size: the first chunk is whole, it ends at 1008 of 1032 bytes");
  EXPECT_EQ(size_for(avi, 900), "Size: truncated, holds 900 of 1008 bytes");
  // 1001 and the eight bytes before it make 1009, and the pad byte 1010. Were the pad not counted
  // in, the line would speak of a whole first chunk with more after it.
  EXPECT_EQ(size_for("RIFF" + le32(1001) + "AVI LIST", 1010),
            "Size: complete, 1010 bytes as the header declares")
      << "the pad byte after an odd size is the chunk's own";
  // A WAV is one chunk: what follows it is past its end.
  EXPECT_EQ(size_for("RIFF" + le32(1000) + "WAVEfmt ", 1032),
            "Size: 24 bytes past the declared end at 1008");
}

TEST(SizeVerdict, EveryLineFitsTheConsoleWhateverTheSizes) {
  // Extremes that still count as declared sizes: RIFF and ZIP stop short of 0xFFFFFFFF, which
  // means no size there. Adding the header bytes to these values passes 32 bits.
  const std::string headers[] = {
      bmp_start(0xFFFFFFFF),
      bmp_start(1),
      "RIFF" + le32(0xFFFFFFFE) + "AVI LIST",
      "RIFF" + le32(0xFFFFFFFD) + "WAVEfmt ",
      "FORM" + "\xFF\xFF\xFF\xFE"s + "AIFF",
      zip_header(0, 0xFFFFFFFE, 0xFFFF, 0xFFFF),
      zip_header(0, 1, 0, 0),
  };
  const std::uint64_t top = ~std::uint64_t{0};
  for (const std::string& header : headers) {
    // The sizes run from an empty file to the largest 64-bit number, 20 digits long, so both
    // truncated and overlong files are tried with each header.
    for (const std::uint64_t real : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 32,
                                     std::uint64_t{9'000'000'000'000'000'000u}, top - 1, top}) {
      const auto line = size_for(header, real);
      // Each header here must give a line, and the assertion ends the test before an empty
      // optional is dereferenced.
      ASSERT_TRUE(line);
      EXPECT_LE(line->size(), 79u) << *line;
    }
  }
  // 30 + 65535 + 65535 + 4294967294 is 4295098394. The usual wording would take 83 characters with
  // these numbers, so a shorter one is used, which takes 73.
  EXPECT_EQ(size_for(zip_header(0, 0xFFFFFFFE, 0xFFFF, 0xFFFF), 9'000'000'000'000'000'000u),
            "Size: first member whole, ends at 4295098394 of 9000000000000000000 bytes");
}

TEST(SizeVerdict, RealFilesAreWholeAndTheirCutCopiesTruncated) {
  for (const Fixture& f : fixtures()) {
    static const std::set<std::string> declaring = {"BMP", "WAV", "AVI", "ZIP", "AIF", "TAR", "EMF",
                                                    "ICC", "DJV", "CER", "PFX", "DBF", "PFM"};
    if (!declaring.contains(f.extension)) {
      continue;
    }
    // A ZIP written as a stream puts its first member's sizes after the data.
    if (f.extension == "ZIP" && (f.content[6] & 0x08) != 0) {
      // Such a file gets the line that no size is declared, which neither opening accepted below
      // would match.
      continue;
    }
    const auto whole = size_for(f.content, f.content.size());
    SCOPED_TRACE(f.file);
    ASSERT_TRUE(whole) << f.file;
    EXPECT_TRUE(whole->starts_with("Size: complete") ||
                whole->starts_with("Size: the first member is whole"))
        << f.file << ": " << *whole;
    // A copy cut inside the first part; a part that ends within the record
    // cannot be cut so and stay readable.
    const std::size_t ends_at = whole->find("ends at ");
    // A "complete" line names no end, so the file's own size serves. Otherwise the number starts 8
    // characters on, past "ends at ", and stoull stops at the blank after it.
    const std::uint64_t first_end =
        ends_at == std::string::npos ? f.content.size() : std::stoull(whole->substr(ends_at + 8));
    if (first_end <= 80) {
      continue;
    }
    // Only the size told is lowered; the content is passed whole. The smaller of 100 and one byte
    // less than the end always falls inside the first part: an end at 90 gives 89.
    const auto cut = size_for(f.content, std::min<std::uint64_t>(100, first_end - 1));
    EXPECT_TRUE(cut && cut->starts_with("Size: truncated")) << f.file;
  }
}

}  // namespace
}  // namespace queltrix
