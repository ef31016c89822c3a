/*
 * Decides a format from a file's opening bytes by walking an ordered table, where the first
 * matching row wins, so a narrow row has to stand above a broader one it overlaps. match tests one
 * row, its fixed bytes before its rule, and returns the deciding positions; a span whose first
 * position is 0 means no match. try_extended_table gives the verdict, and try_refinements looks
 * for a narrower format inside a container already named. The other functions answer questions
 * about extensions and aliases from these tables, joined with those for compound documents, ZIP
 * packages and disc images.
 */
#include "identify/extended_table.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "identify/binary_rules.h"
#include "identify/compound_document.h"
#include "identify/disc_image.h"
#include "identify/markup_rules.h"
#include "identify/media_rules.h"
#include "identify/plain_text.h"
#include "identify/program_rules.h"
#include "identify/signature_table.h"
#include "identify/storage_rules.h"
#include "identify/text_rules.h"
#include "identify/zip_members.h"
#include "shared/utf8.h"

namespace queltrix {
namespace {

using namespace std::string_view_literals;
using namespace binary_rules;
using namespace markup_rules;
using namespace media_rules;
using namespace program_rules;
using namespace storage_rules;
using namespace text_rules;

// In the order they are tried: the first entry that matches decides. A row
// is written {format, first bytes, second bytes, rule, size rule, needs};
// {} for bytes it does not test, and the parts at its end left out where the
// row has none.
constexpr ExtendedEntry EXTENDED_TABLE[] = {
    // A tar's first bytes are its first member's name, which could look like
    // anything below: its checksummed header decides first.
    {{"TAR", "tar"}, {258, "ustar"sv}, {}, tar_header, tar_size, Needs::first_block},
    // DICOM's first 128 bytes are free for another format's header: DICM at
    // 129 decides before any row that reads them.
    {{"DCM", "dcm dicom"},
     {129, "DICM"sv},
     {133, "\x02\0"sv},
     dicom_meta,
     nullptr,
     Needs::first_block},
    {"JPG", {1, "\xFF\xD8\xFF"sv}},
    {"PNG", {1, "\x89PNG\r\n\x1A\n"sv}},
    {{"TIF", "tif tiff"}, {1, "II*\0"sv}},
    {"TIF", {1, "MM\0*"sv}},
    {"TIF", {1, "II+\0"sv}},  // BigTIFF
    {"TIF", {1, "MM\0+"sv}},
    {"PDF", {1, "%PDF-"sv}},
    {{"EPS", "eps epsf epsi"}, {1, "\xC5\xD0\xD3\xC6"sv}},  // with a binary preview
    {"EPS", {1, "%!PS-Adobe-"sv}, {}, eps_comment_line},
    {"PFA", {1, "%!PS-AdobeFont-"sv}},
    {"PFA", {1, "%!FontType1-"sv}},
    {"PS", {1, "%!"sv}, {}, postscript_mark},
    {"RTF", {1, "{\\rtf"sv}},
    {"7Z", {1, "7z\xBC\xAF\x27\x1C"sv}},
    {"RAR", {1, "Rar!\x1A\x07"sv}},
    {"RAR", {1, "RE~^"sv}, {}, rar14_header},  // RAR 1.4
    {{"GZ", "gz tgz"}, {1, "\x1F\x8B\x08"sv}},
    {{"BZ2", "bz2 tbz2 tbz"}, {1, "BZh"sv}, {}, bzip2_block_size},
    {{"XZ", "xz txz"}, {1, "\xFD\x37zXZ\0"sv}},
    {{"Z", "z taz"}, {1, "\x1F\x9D"sv}, {}, compress_flags},
    {"CAB", {1, "MSCF\0\0\0\0"sv}},
    {{"PSD", "psd psb"}, {1, "8BPS"sv}},
    {"DCX", {1, "\xB1\x68\xDE\x3A"sv}, {}, dcx_pages},
    {"OGV", {1, "OggS"sv}, {}, theora_first_packet},
    {{"OGG", "ogg oga opus spx"}, {1, "OggS"sv}},
    // An Embedded OpenType font opens with its own little-endian size, which
    // can look like an MP3 frame or an ARJ archive: told first.
    {"EOT", {35, "\x4C\x50"sv}, {}, eot_header, eot_size},
    // A tag opens other streams too: what follows it decides.
    {"MP3", {1, "ID3"sv}, {}, id3_tagged<TaggedStream::mp3>},
    {"MP3", {1, "\xFF\xFA"sv}},  // Layer III frames: MPEG-1
    {"MP3", {1, "\xFF\xFB"sv}},
    {"MP3", {1, "\xFF\xF2"sv}},  // MPEG-2
    {"MP3", {1, "\xFF\xF3"sv}},
    {"MP3", {1, "\xFF\xE2"sv}},  // MPEG-2.5
    {"MP3", {1, "\xFF\xE3"sv}},
    // ADTS after a tag: the tag vouches for the one frame header.
    {"AAC", {1, "ID3"sv}, {}, id3_tagged<TaggedStream::adts>},
    // Frames of a short sync word: two of one stream in the first block.
    {{"AAC", "aac adts"}, {1, "\xFF"sv}, {}, adts_frames, nullptr, Needs::first_block},
    {"AC3", {1, "\x0B\x77"sv}, {}, ac3_frames, nullptr, Needs::first_block},
    {"CR3", {5, "ftyp"sv}, {9, "crx "sv}},  // a Canon raw, before the ftyp catch-all
    {{"MOV", "mov qt"}, {5, "ftyp"sv}, {9, "qt  "sv}},
    {{"M4A", "m4a m4b"}, {5, "ftyp"sv}, {9, "M4A "sv}},
    {{"3GP", "3gp 3gpp"}, {5, "ftyp"sv}, {9, "3gp"sv}},
    {"3G2", {5, "ftyp"sv}, {9, "3g2"sv}},
    // Still images of the same box format, by the brand at 9: named where
    // whole names can carry the extension, else no verdict.
    {{"HEIC", "heic heics hif"}, {5, "ftyp"sv}, {}, still_image<StillImage::heic>},
    {{"HEIF", "heif heifs hif"}, {5, "ftyp"sv}, {}, still_image<StillImage::heif>},
    {{"AVIF", "avif avifs"}, {5, "ftyp"sv}, {}, still_image<StillImage::avif>},
    {"", {5, "ftyp"sv}, {}, still_image<StillImage::any>},
    {{"MP4", "mp4 m4v"}, {5, "ftyp"sv}},
    {{"MKV", "mkv mka mks mk3d"}, {1, "\x1A\x45\xDF\xA3"sv}},
    {"FLV", {1, "FLV\x01"sv}},
    {{"ASF", "asf wma wmv"},
     {1, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv}},
    // A colour profile's big-endian size can be 00 00 01 BA, a program stream's
    // start: told first.
    {{"ICC", "icc icm"}, {37, "acsp"sv}, {}, icc_profile, icc_size},
    {{"MPG", "mpg mpeg mpe m1v m2v vob"}, {1, "\0\0\x01\xBA"sv}},  // program stream
    {"MPG", {1, "\0\0\x01\xB3"sv}},                                // video sequence
    {{"TS", "ts m2t"}, {1, "G"sv}, {}, transport_packets, nullptr, Needs::first_block},
    {{"MTS", "mts m2ts"}, {5, "G"sv}, {}, timed_transport_packets, nullptr, Needs::first_block},
    {"MXF", {1, "\x06\x0E\x2B\x34\x02\x05\x01\x01\x0D\x01\x02\x01\x01\x02"sv}, {}, mxf_partition},
    {{"DV", "dv dif"}, {1, "\x1F\x07\x00"sv}, {}, dv_dif_blocks, nullptr, Needs::first_block},
    {"SWF", {1, "FWS"sv}},
    {"SWF", {1, "CWS"sv}},
    {"SWF", {1, "ZWS"sv}},
    {{"AIF", "aif aiff aifc"}, {1, "FORM"sv}, {9, "AIFF"sv}, nullptr, aiff_size},
    {"AIF", {1, "FORM"sv}, {9, "AIFC"sv}, nullptr, aiff_size},
    {{"AU", "au snd"}, {1, ".snd"sv}},
    {"AU", {1, "\0ds."sv}},
    {{"WEBP", "webp"}, {1, "RIFF"sv}, {9, "WEBP"sv}, nullptr, riff_size},
    {{"FLAC", "flac"}, {1, "fLaC"sv}},
    {"FLAC", {1, "ID3"sv}, {}, id3_tagged<TaggedStream::flac>},
    {{"WOFF", "woff"}, {1, "wOFF"sv}},
    {{"WOFF2", "woff2"}, {1, "wOF2"sv}},
    {"RMI", {1, "RIFF"sv}, {9, "RMID"sv}, nullptr, riff_size},
    {"ANI", {1, "RIFF"sv}, {9, "ACON"sv}, nullptr, riff_size},
    {{"DB", "db sqlite sqlite3 db3"}, {1, "SQLite format 3\0"sv}},
    {"WMF", {1, "\xD7\xCD\xC6\x9A"sv}},  // placeable
    {"WMF", {1, "\x01\0\x09\0\0\x01"sv}},
    {"WMF", {1, "\x01\0\x09\0\0\x03"sv}},
    {"WMF", {1, "\x02\0\x09\0\0\x01"sv}},
    {"WMF", {1, "\x02\0\x09\0\0\x03"sv}},
    // The product type at 10 tells a document from a graphic.
    {{"WPD", "wpd wp wp5 wp6"}, {1, "\xFFWPC"sv}, {10, "\x0A"sv}},
    {{"WPG", "wpg"}, {1, "\xFFWPC"sv}, {10, "\x16"sv}},
    {"ARJ", {1, "\x60\xEA"sv}},
    {{"LZH", "lzh lha"}, {3, "-lh"sv}, {7, "-"sv}},
    {"LZH", {3, "-lz"sv}, {7, "-"sv}},
    {{"DEB", "deb udeb"}, {1, "!<arch>\ndebian-binary"sv}},
    {"RPM", {1, "\xED\xAB\xEE\xDB"sv}},
    // Every ar archive but a Debian package, which the row above takes.
    {{"A", "a"}, {1, "!<arch>\n"sv}, {}, ar_member},
    {"A", {1, "!<thin>\n"sv}, {}, ar_member},
    {{"CPIO", "cpio"}, {1, "070701"sv}, {}, cpio_new_header, nullptr, Needs::first_block},
    {"CPIO", {1, "070702"sv}, {}, cpio_new_header, nullptr, Needs::first_block},
    {"CPIO", {1, "070707"sv}, {}, cpio_old_ascii_header},
    {"CPIO", {1, "\xC7\x71"sv}, {}, cpio_binary_header},
    {"CPIO", {1, "\x71\xC7"sv}, {}, cpio_binary_header},
    // Programs and objects. An ELF shared object is a library only where the
    // first block's program headers show one; the ELF row after it takes
    // executables and the shared objects they cannot tell.
    {{"O", "o ko"},
     {1,
      "\x7F"
      "ELF"sv},
     {},
     elf_object},
    {"O", {}, {}, macho_object},
    {{"SO", "so"},
     {1,
      "\x7F"
      "ELF"sv},
     {},
     elf_library,
     nullptr,
     Needs::first_block},
    {{"ELF", "elf axf out"},
     {1,
      "\x7F"
      "ELF"sv},
     {},
     elf_program},
    {{"CORE", "core"},
     {1,
      "\x7F"
      "ELF"sv},
     {},
     elf_core},
    {{"DYLIB", "dylib"}, {}, {}, macho_library},
    {{"CLASS", "class"}, {1, "\xCA\xFE\xBA\xBE"sv}, {}, java_class},
    {{"ZST", "zst tzst"}, {1, "\x28\xB5\x2F\xFD"sv}},
    {"LZ4", {1, "\x04\x22\x4D\x18"sv}},
    {"PFM", {1, "\0\x01"sv}, {67, "\x81\0\x0A\0\x2C\x01\x2C\x01"sv}, nullptr, pfm_size},
    {"TTF", {1, "\0\x01\0\0"sv}, {}, font_table_directory},
    {"TTF", {1, "true"sv}, {}, font_table_directory},
    {"OTF", {1, "OTTO"sv}, {}, font_table_directory},
    {"CHM", {1, "ITSF"sv}, {5, "\x03\0\0\0"sv}},
    {"VHD", {1, "conectix"sv}, {13, "\0\x01\0\0"sv}},  // the footer's copy at the start
    {{"QCOW", "qcow"}, {1, "QFI\xFB"sv}, {}, qcow1_header},
    {{"QCOW2", "qcow2 qcow"}, {1, "QFI\xFB"sv}, {}, qcow2_header},
    {{"VMDK", "vmdk"}, {1, "KDMV"sv}, {}, vmdk_sparse_header},
    {"VMDK", {1, "# Disk DescriptorFile"sv}, {}, vmdk_descriptor},
    {{"VDI", "vdi"}, {65, "\x7F\x10\xDA\xBE"sv}, {}, vdi_banner},
    {{"VHDX", "vhdx"}, {1, "vhdxfile"sv}},
    {"LNK", {1, "\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv}},
    {"XCF", {1, "gimp xcf "sv}, {}, xcf_version},
    {{"DJV", "djv djvu"}, {1, "AT&TFORM"sv}, {}, djvu_form, djvu_size},
    {{"VCF", "vcf vcard"}, {}, {}, vcard_start},
    {"PFB", {1, "\x80\x01"sv}, {}, pfb_font},
    {"DWG", {1, "AC10"sv}, {}, dwg_version},
    {"RAF", {1, "FUJIFILMCCD-RAW "sv}},
    {"ORF", {1, "IIRO"sv}},
    {"ORF", {1, "IIRS"sv}},
    {"ORF", {1, "MMOR"sv}},
    {"RW2", {1, "IIU\0\x08\0\0\0"sv}},
    {"CRW", {1, "II\x1A\0\0\0HEAPCCDR"sv}},
    {"MNG", {1, "\x8AMNG\r\n\x1A\n"sv}},
    {"LZO", {1, "\x89LZO\0\r\n\x1A\n"sv}},
    {"LZ", {1, "LZIP\x01"sv}},
    {"CAF", {1, "caff\0\x01"sv}},
    {{"RM", "rm rmvb"}, {1, ".RMF\0\0\0\x12\0"sv}, {}, realmedia_version},
    {{"RA", "ra"}, {1, ".ra\xFD\0"sv}, {}, realaudio_version},
    {"DXF", {1, "AutoCAD Binary DXF\r\n\x1A\0"sv}},
    {"DPX", {}, {}, dpx_header},
    {{"HDR", "hdr pic rgbe"}, {1, "#?"sv}, {}, radiance_mark},
    {"MAT", {1, "MATLAB 5.0 MAT-file"sv}},
    {"MAT", {1, "MATLAB 7.3 MAT-file"sv}},
    {"XPM", {1, "/* XPM */"sv}},
    {"MO", {1, "\xDE\x12\x04\x95"sv}, {}, mo_catalog},
    {"MO", {1, "\x95\x04\x12\xDE"sv}, {}, mo_catalog},
    {"PST", {1, "!BDN"sv}, {9, "SM"sv}, pst_store},
    {"OST", {1, "!BDN"sv}, {9, "SO"sv}, pst_store},
    {"PAB", {1, "!BDN"sv}, {9, "AB"sv}, pst_store},
    {{"MDB", "mdb mde"}, {1, "\0\x01\0\0Standard Jet DB\0"sv}},
    {{"ICS", "ics ical ifb"}, {1, "BEGIN:VCALENDAR"sv}, {}, calendar<"2.0">},
    {"VCS", {1, "BEGIN:VCALENDAR"sv}, {}, calendar<"1.0">},
    {{"JP2", "jp2 jpf jpx jpm mj2"}, {1, "\0\0\0\x0CjP  \r\n\x87\n"sv}, {}, jpeg2000_brand},
    {{"J2K", "j2k j2c jpc"}, {1, "\xFF\x4F\xFF\x51"sv}},
    {{"JXL", "jxl"}, {1, "\xFF\x0A"sv}},  // the bare codestream
    {"JXL", {1, "\0\0\0\x0CJXL \r\n\x87\n"sv}},
    {"BPG", {1, "BPG\xFB"sv}, {}, bpg_header},
    {"QOI", {1, "qoif"sv}, {}, qoi_header},
    {"EMF", {41, " EMF"sv}, {}, emf_header, emf_size},
    {{"PHP", "php phtml php3 php4 php5"}, {1, "<?php"sv}, {}, php_open},
    {{"PYC", "pyc pyo"}, {3, "\r\n"sv}, {}, python_bytecode},
    {{"DBF", "dbf"}, {}, {}, dbase_table, dbase_size},
    {{"CER", "cer der"}, {1, "\x30\x82"sv}, {}, der_certificate, der_size},
    {{"PFX", "pfx p12"}, {1, "\x30"sv}, {}, pkcs12_store, der_size},
    {{"SH", "sh bash"}, {1, "#!"sv}, {}, script<Interpreter::shell>},
    {{"CSH", "csh tcsh"}, {1, "#!"sv}, {}, script<Interpreter::c_shell>},
    {{"KSH", "ksh"}, {1, "#!"sv}, {}, script<Interpreter::korn_shell>},
    {{"ZSH", "zsh"}, {1, "#!"sv}, {}, script<Interpreter::z_shell>},
    {{"FISH", "fish"}, {1, "#!"sv}, {}, script<Interpreter::fish>},
    {{"PY", "py pyw"}, {1, "#!"sv}, {}, script<Interpreter::python>},
    {{"PL", "pl pm"}, {1, "#!"sv}, {}, script<Interpreter::perl>},
    {{"RB", "rb"}, {1, "#!"sv}, {}, script<Interpreter::ruby>},
    {"PHP", {1, "#!"sv}, {}, script<Interpreter::php>},
    {{"JS", "js mjs cjs"}, {1, "#!"sv}, {}, script<Interpreter::node>},
    {{"CRT", "crt pem cer"}, {1, "-----BEGIN "sv}, {}, armour<Armour::certificate>},
    {{"KEY", "key pem"}, {1, "-----BEGIN "sv}, {}, armour<Armour::private_key>},
    {{"CSR", "csr req pem"}, {1, "-----BEGIN "sv}, {}, armour<Armour::request>},
    {{"CRL", "crl pem"}, {1, "-----BEGIN "sv}, {}, armour<Armour::revocations>},
    {{"P7B", "p7b p7c pem"}, {1, "-----BEGIN "sv}, {}, armour<Armour::pkcs7>},
    {{"PEM", "pem pub"}, {1, "-----BEGIN "sv}, {}, armour<Armour::public_key>},
    {{"ASC", "asc gpg pgp"}, {1, "-----BEGIN "sv}, {}, armour<Armour::pgp>},
    {{"MHT", "mht mhtml"}, {1, "From: <Saved by "sv}, {}, saved_web_page},
    {{"EML", "eml"}, {}, {}, mail_message},
    {{"SRT", "srt"}, {}, {}, srt_cue},
    {{"PBM", "pbm pnm"}, {1, "P"sv}, {}, netpbm<'1', '4'>},
    {{"PGM", "pgm pnm"}, {1, "P"sv}, {}, netpbm<'2', '5'>},
    {{"PPM", "ppm pnm"}, {1, "P"sv}, {}, netpbm<'3', '6'>},
    {{"FIT", "fit fits fts"}, {1, "SIMPLE  ="sv}, {}, fits_card},
    {"DXF", {}, {}, dxf_section},
    {{"SVG", "svg svgz"}, {}, {}, svg_start},
    {{"KML", "kml"}, {}, {}, root_first<"kml">},
    {{"GPX", "gpx"}, {}, {}, root_first<"gpx">},
    {"PCX", {1, "\x0A"sv}, {}, pcx_header},
    {"ICO", {1, "\0\0\x01\0"sv}, {}, icon_count},
    {"CUR", {1, "\0\0\x02\0"sv}, {}, icon_count},
    {{"HTM", "htm html xhtml xht"}, {}, {}, html_start},
    {{"XML", "xml xsd xsl xslt"}, {1, "<?xml"sv}},
    {"XML", {1, UTF8_MARK}, {4, "<?xml"sv}},
    {"XML", {1, "\xFF\xFE<\0?\0x\0m\0l\0"sv}},
    {"XML", {1, "\xFE\xFF\0<\0?\0x\0m\0l"sv}},
    // Formats whose readers take their header after leading lines: tried
    // after every row of a header at the start, before text.
    {"XML", {}, {}, after_blank_lines<"<?xml", xml_declaration>},
    {"PDF", {}, {}, late_pdf_header},
    {"EPS", {}, {}, after_blank_lines<"%!PS-Adobe-", eps_comment_line>},
    {"PS", {}, {}, after_blank_lines<"%!", postscript_mark>},
    // Last: text that no row above knows is still text.
    {{"TXT", "txt text"}, {}, {}, plain_text, nullptr, Needs::first_block},
};

// The stored type of an OpenDocument file's first member, from 39 to the
// record's end: 42 bytes of it, enough to tell the four apart (a template
// is taken for its document, but for a text, which the next header ends).
constexpr Refinement REFINEMENTS[] = {
    {"ZIP",
     {{"ODT", "odt ott"},
      {39, "application/vnd.oasis.opendocument.textPK"sv},
      {},
      mimetype_member,
      zip_size},
     "first member mimetype: OpenDocument text"},
    {"ZIP",
     {{"ODS", "ods ots"},
      {39, "application/vnd.oasis.opendocument.spreads"sv},
      {},
      mimetype_member,
      zip_size},
     "first member mimetype: OpenDocument spreadsheet"},
    {"ZIP",
     {{"ODP", "odp otp"},
      {39, "application/vnd.oasis.opendocument.present"sv},
      {},
      mimetype_member,
      zip_size},
     "first member mimetype: OpenDocument slides"},
    {"ZIP",
     {{"ODG", "odg otg"},
      {39, "application/vnd.oasis.opendocument.graphic"sv},
      {},
      mimetype_member,
      zip_size},
     "first member mimetype: OpenDocument drawing"},
    {"ZIP",
     {{"EPUB", "epub"}, {39, "application/epub+zipPK"sv}, {}, mimetype_member, zip_size},
     "first member mimetype: an EPUB book"},
    {"ZIP",
     {"JAR", {1, "PK\x03\x04"sv}, {}, java_manifest, zip_size},
     "Java's manifest: a Java archive"},
    {"XML", {"SVG", {}, {}, root_named<"svg">}, "root element svg: an SVG drawing"},
    {"XML", {"HTM", {}, {}, xhtml_root}, "an XHTML page"},
    {"XML", {"KML", {}, {}, root_named<"kml">}, "root element kml: a KML map"},
    {"XML", {"GPX", {}, {}, root_named<"gpx">}, "root element gpx: a GPS track"},
    {"TIF", {"CR2", {1, "II*\0"sv}, {9, "CR\x02"sv}}, "CR and version 2 at 9: a Canon raw"},
    {"EXE", {"DLL", {1, "MZ"sv}, {}, pe_library}, "PE header flags: a DLL"},
};

// A format's aliases are written on one of its rows only, in the table or the
// refinements, and never for a format of the eight or a compound document.
constexpr const Format& format_at(std::size_t row) {
  // Row numbers run through both tables as if they were one. The first refinement, OpenDocument
  // text, has the number std::size(EXTENDED_TABLE), and the subtraction turns that back into index
  // 0.
  return row < std::size(EXTENDED_TABLE)
             ? EXTENDED_TABLE[row].format
             : REFINEMENTS[row - std::size(EXTENDED_TABLE)].entry.format;
}
// Runs in the compiler only, so it costs nothing at run time and a misplaced alias list stops the
// build. It compares extensions, not the words in the lists: "hif" stands under both HEIC and HEIF
// and passes, since those are two formats.
consteval bool aliases_written_once() {
  constexpr std::size_t rows = std::size(EXTENDED_TABLE) + std::size(REFINEMENTS);
  for (std::size_t row = 0; row < rows; ++row) {
    const Format& format = format_at(row);
    // A format may have many rows as long as the others leave their aliases empty. SVG has its
    // list on its table row, for instance, so its refinement row under XML carries none.
    if (format.aliases.empty()) {
      continue;
    }
    // Looking at later rows is enough: of two rows with lists for one format, the earlier one
    // finds the other.
    for (std::size_t other = row + 1; other < rows; ++other) {
      if (format_at(other).extension == format.extension && !format_at(other).aliases.empty()) {
        return false;
      }
    }
    // A row here may share an extension with SIGNATURE_TABLE, but then it must leave its aliases
    // out. The loops below hold the same for compound documents and ZIP packages, whose own tables
    // carry the lists.
    for (const Signature& signature : SIGNATURE_TABLE) {
      if (signature.extension == format.extension) {
        return false;
      }
    }
    for (const CompoundFormat& compound : COMPOUND_FORMATS) {
      if (compound.extension == format.extension) {
        return false;
      }
    }
    for (const PackageFormat& package : ZIP_PACKAGE_FORMATS) {
      if (package.extension == format.extension) {
        return false;
      }
    }
  }
  return true;
}
// extended_aliases returns the first list it meets, so without this check a second list for the
// same format would be ignored without a sign.
static_assert(aliases_written_once(), "a format's aliases are written on one row only");

// Positions count from 1, and 0 marks a test the row does not have, which passes. The size
// comparison has to come before substr, which throws when its start lies past the end. A header
// that ends inside the bytes sought fails in starts_with: with 10 bytes read, "AIFF" at 9 is
// compared with two bytes and does not match.
bool holds(std::span<const char> header, const BytesAt& test) {
  return test.position == 0 || (test.position <= header.size() &&
                                text_of(header).substr(test.position - 1).starts_with(test.bytes));
}

// Both ends are inclusive, hence the 1 taken off: "AIFF" at 9 gives 9 to 12. The test must have a
// position and at least one byte; match skips tests at position 0 before it calls this.
Span span_of(const BytesAt& test) {
  return {test.position, test.position + test.bytes.size() - 1};
}

// The result covers both spans and whatever lies between them: "FORM" at 1 to 4 and "AIFF" at 9 to
// 12 give 1 to 12. An empty span has to be sorted out first, because its 0 would win the minimum
// and turn a match into none.
Span joined(Span a, Span b) {
  if (a.first == 0) {
    return b;
  }
  if (b.first == 0) {
    return a;
  }
  return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

// The entry's needs are not looked at here. try_extended_table checks them beforehand, but
// try_refinements does not, so a refinement that needed the whole first block would also be tried
// on a shorter header.
Span match(const ExtendedEntry& entry, std::span<const char> header) {
  // The rule runs only after both tests hold, so a rule used solely in rows with fixed bytes can
  // count on those being there. Rules in rows without tests, such as plain_text, get any header at
  // all.
  if (!holds(header, entry.first_test) || !holds(header, entry.second_test)) {
    return {};
  }
  // Stays empty where the row has no byte tests, and then the rule's span alone is the answer. A
  // row with neither tests nor a rule would therefore match nothing.
  Span span;
  for (const BytesAt& test : {entry.first_test, entry.second_test}) {
    if (test.position != 0) {
      span = joined(span, span_of(test));
    }
  }
  if (entry.rule == nullptr) {
    return span;
  }
  const Span ruled_span = entry.rule(header);
  // An empty span from the rule overrules the bytes that matched, and the search goes on with
  // later rows. An "OggS" stream that theora_first_packet turns down thus leaves the OGV row and
  // is taken by the OGG row after it.
  return ruled_span.first == 0 ? Span{} : joined(span, ruled_span);
}

}  // namespace

// The container is the extension already decided for the file, and only its own rows are tried, in
// table order. A ZIP is therefore tested for the mimetype members before java_manifest is asked.
// An empty result means that no narrower format was found, so the container's name can stand.
RefinedMatch try_refinements(std::string_view container, std::span<const char> header,
                             bool long_extensions) {
  for (const Refinement& refinement : REFINEMENTS) {
    if (refinement.container != container ||
        (refinement.entry.format.long_extension() && !long_extensions)) {
      continue;
    }
    const Span span = match(refinement.entry, header);
    if (span.first != 0) {
      // The pointer leads into a table with static storage, so it stays valid after the call and
      // must not be freed.
      return {&refinement, span};
    }
  }
  return {};
}

// The relation runs one way, from a container to what it can hold. "ZIP" with "ODT" and "TIF" with
// "CR2" are true by their refinement rows, while "ODT" with "ZIP" is false, because no row has ODT
// as its container.
bool same_container(std::string_view container, std::string_view extension) {
  if (extension == container) {
    return true;
  }
  // ZIP packages are listed in their own table and not as refinements, so the search through
  // REFINEMENTS below would miss them.
  if (container == "ZIP" &&
      std::any_of(std::begin(ZIP_PACKAGE_FORMATS), std::end(ZIP_PACKAGE_FORMATS),
                  [&](const PackageFormat& f) { return f.extension == extension; })) {
    return true;
  }
  // Both fields must agree in one row. Testing the extension alone would accept SVG, a refinement
  // of XML, for a container such as TIF.
  return std::any_of(std::begin(REFINEMENTS), std::end(REFINEMENTS), [&](const Refinement& r) {
    return r.container == container && r.entry.format.extension == extension;
  });
}

// Covers five sources: the table, the refinements, compound documents, ZIP packages and the disc
// image. A new source has to be added here, in extended_aliases and in extended_table_formats
// alike, or the three will disagree. Long extensions count here whether or not the caller can use
// them.
bool extended_table_gives(std::string_view extension) {
  // The empty extension is refused first because the table has a row with one, the still images
  // that get no verdict; the search would otherwise find it and answer true.
  return !extension.empty() &&
         (std::any_of(std::begin(EXTENDED_TABLE), std::end(EXTENDED_TABLE),
                      [&](const ExtendedEntry& e) { return e.format.extension == extension; }) ||
          std::any_of(std::begin(REFINEMENTS), std::end(REFINEMENTS),
                      [&](const Refinement& r) { return r.entry.format.extension == extension; }) ||
          std::any_of(std::begin(COMPOUND_FORMATS), std::end(COMPOUND_FORMATS),
                      [&](const CompoundFormat& f) { return f.extension == extension; }) ||
          std::any_of(std::begin(ZIP_PACKAGE_FORMATS), std::end(ZIP_PACKAGE_FORMATS),
                      [&](const PackageFormat& f) { return f.extension == extension; }) ||
          extension == DISC_IMAGE_FORMAT.extension);
}

// Gives the list as one string of words parted by spaces, or an empty view where the extension has
// none or is unknown. Callers cannot tell those two cases apart from the result;
// extended_table_gives can.
std::string_view extended_aliases(std::string_view extension) {
  for (const ExtendedEntry& entry : EXTENDED_TABLE) {
    // A row with the right extension but no list must not end the search. AAC shows why: its first
    // row, for a stream after an ID3 tag, has no aliases, and "aac adts" stands on the row for
    // bare frames after it.
    if (entry.format.extension == extension && !entry.format.aliases.empty()) {
      return entry.format.aliases;
    }
  }
  for (const Refinement& refinement : REFINEMENTS) {
    const Format& format = refinement.entry.format;
    if (format.extension == extension && !format.aliases.empty()) {
      return format.aliases;
    }
  }
  // Each compound format has a single row with its list filled in, so the first hit can be
  // returned without the test for an empty list.
  for (const CompoundFormat& format : COMPOUND_FORMATS) {
    if (format.extension == extension) {
      return format.aliases;
    }
  }
  for (const PackageFormat& format : ZIP_PACKAGE_FORMATS) {
    if (format.extension == extension) {
      return format.aliases;
    }
  }
  return extension == DISC_IMAGE_FORMAT.extension ? DISC_IMAGE_FORMAT.aliases : std::string_view{};
}

// Counts distinct formats, not rows, and only those that SIGNATURE_TABLE lacks. Long extensions
// are left out, so the number can be smaller than the set extended_table_gives accepts.
std::size_t extended_table_formats() {
  std::vector<std::string_view> seen;
  // Every source goes through this one filter, so a format found in several places counts once:
  // the four TIF rows add at most one, and the SVG refinement adds nothing after the SVG row. The
  // search is linear, which suits a list this short.
  const auto add = [&](std::string_view extension) {
    const bool eight = std::any_of(SIGNATURE_TABLE.begin(), SIGNATURE_TABLE.end(),
                                   [&](const Signature& s) { return s.extension == extension; });
    // The row for still images without a verdict has an empty extension and names no format, so it
    // must not be counted.
    if (!extension.empty() && !eight &&
        std::find(seen.begin(), seen.end(), extension) == seen.end()) {
      seen.push_back(extension);
    }
  };
  for (const ExtendedEntry& entry : EXTENDED_TABLE) {
    if (!entry.format.long_extension()) {
      add(entry.format.extension);
    }
  }
  for (const Refinement& refinement : REFINEMENTS) {
    if (!refinement.entry.format.long_extension()) {
      add(refinement.entry.format.extension);
    }
  }
  // No length test is needed here, since these extensions all have three letters.
  for (const CompoundFormat& format : COMPOUND_FORMATS) {
    add(format.extension);
  }
  for (const PackageFormat& format : ZIP_PACKAGE_FORMATS) {
    // The limit is read from the type of the NEW_EXT field, so it follows that field if its size
    // changes. An extension that fills the field exactly still counts.
    if (format.extension.size() <= std::tuple_size_v<decltype(DataArea::NEW_EXT)>) {
      add(format.extension);
    }
  }
  add(DISC_IMAGE_FORMAT.extension);
  return seen.size();
}

// A view of the table in the order its rows are tried, without the refinements. It copies nothing
// and stays valid for the whole run.
std::span<const ExtendedEntry> extended_table_rows() {
  return EXTENDED_TABLE;
}

// The two flags narrow which rows take part, and a row passed over is not a failure: later rows
// still get their turn. Without long extensions a HEIC picture skips its own row and meets the one
// with the empty extension, which keeps it from the MP4 row that takes any other ftyp file.
ExtendedMatch try_extended_table(std::span<const char> header, bool long_extensions,
                                 bool block_read) {
  for (const ExtendedEntry& entry : EXTENDED_TABLE) {
    // Rows marked first_block are left out when the block was not read, since a shorter header
    // could make their rules fail or mislead. The closing TXT row is among them, so text that no
    // other row knows then gets no match.
    if ((entry.format.long_extension() && !long_extensions) ||
        (entry.needs == Needs::first_block && !block_read)) {
      continue;
    }
    const Span span = match(entry, header);
    if (span.first != 0) {
      // A match is not always a name: the entry can be the one whose extension is empty. Callers
      // have to look at the extension as well as at whether a row was found.
      return {&entry, span};
    }
  }
  return {};
}

}  // namespace queltrix
