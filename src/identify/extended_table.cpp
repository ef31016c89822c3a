#include "identify/extended_table.h"

#include <algorithm>
#include <string>
#include <vector>

#include "identify/compound_document.h"
#include "identify/header_numbers.h"
#include "identify/signature_table.h"
#include "identify/text_rules.h"
#include "run/fields.h"

namespace queltrix {
namespace {

using namespace std::string_view_literals;
using namespace text_rules;

// The named rules, defined after the table that names them.
Span eps_comment_line(std::span<const char> header);
Span bzip2_block_size(std::span<const char> header);
Span pcx_header(std::span<const char> header);
Span icon_count(std::span<const char> header);
Span font_table_directory(std::span<const char> header);
Span theora_first_packet(std::span<const char> header);
Span mimetype_member(std::span<const char> header);
Span java_manifest(std::span<const char> header);
Span postscript_mark(std::span<const char> header);
Span icc_profile(std::span<const char> header);
Span eot_header(std::span<const char> header);
Span xcf_version(std::span<const char> header);
Span djvu_form(std::span<const char> header);
Span vcard_start(std::span<const char> header);
Span pfb_font(std::span<const char> header);
Span dwg_version(std::span<const char> header);
Span dpx_header(std::span<const char> header);
Span radiance_mark(std::span<const char> header);
Span php_open(std::span<const char> header);
Span mo_catalog(std::span<const char> header);
Span pst_store(std::span<const char> header);
Span vcalendar_version(std::span<const char> header);
Span python_bytecode(std::span<const char> header);
Span dbase_table(std::span<const char> header);
Span der_certificate(std::span<const char> header);
Span pkcs12_store(std::span<const char> header);
Span pe_library(std::span<const char> header);
Span tar_header(std::span<const char> header);
Span realmedia_version(std::span<const char> header);
Span realaudio_version(std::span<const char> header);
Span calendar_version(std::span<const char> header);
Span jpeg2000_brand(std::span<const char> header);
Span emf_header(std::span<const char> header);

// Rules of one family, told apart by what they name.
template <Interpreter named>
Span script(std::span<const char> header) {
  return script_naming(header, named);
}
template <Armour label>
Span armour(std::span<const char> header) {
  return armoured(header, label);
}
template <char plain, char raw>
Span netpbm(std::span<const char> header) {
  return netpbm_picture(header, plain, raw);
}

constexpr ExtendedEntry bytes(Named named, BytesAt first, BytesAt second = {},
                              SizeRule size = nullptr) {
  return {named.extension, first, second, nullptr, size, named.aliases};
}

constexpr ExtendedEntry ruled(Named named, BytesAt first, HeaderRule rule,
                              SizeRule size = nullptr) {
  return {named.extension, first, {}, rule, size, named.aliases};
}

// A row that reads the whole first block.
constexpr ExtendedEntry block_rule(ExtendedEntry entry) {
  entry.needs_block = true;
  return entry;
}

// A row for a format whose extension only whole names can carry.
constexpr ExtendedEntry whole_only(ExtendedEntry entry) {
  entry.whole_only = true;
  return entry;
}

// In the order they are tried: the first entry that matches decides.
const ExtendedEntry EXTENDED_TABLE[] = {
    // A tar's first bytes are its first member's name, which could look like
    // anything below: its checksummed header decides first.
    block_rule(ruled({"TAR", "tar"}, {258, "ustar"sv}, tar_header, tar_size)),
    bytes({"JPG", "jpg jpeg jpe jfif"}, {1, "\xFF\xD8\xFF"sv}),
    bytes("PNG", {1, "\x89PNG\r\n\x1A\n"sv}),
    bytes({"TIF", "tif tiff"}, {1, "II*\0"sv}),
    bytes({"TIF", "tif tiff"}, {1, "MM\0*"sv}),
    bytes({"TIF", "tif tiff"}, {1, "II+\0"sv}),  // BigTIFF
    bytes({"TIF", "tif tiff"}, {1, "MM\0+"sv}),
    bytes("PDF", {1, "%PDF-"sv}),
    bytes({"EPS", "eps epsf epsi"}, {1, "\xC5\xD0\xD3\xC6"sv}),  // with a binary preview
    ruled({"EPS", "eps epsf epsi"}, {1, "%!PS-Adobe-"sv}, eps_comment_line),
    bytes("PFA", {1, "%!PS-AdobeFont-"sv}),
    bytes("PFA", {1, "%!FontType1-"sv}),
    ruled("PS", {1, "%!"sv}, postscript_mark),
    bytes("RTF", {1, "{\\rtf"sv}),
    bytes("7Z", {1, "7z\xBC\xAF\x27\x1C"sv}),
    bytes("RAR", {1, "Rar!\x1A\x07"sv}),
    bytes({"GZ", "gz tgz"}, {1, "\x1F\x8B\x08"sv}),
    ruled({"BZ2", "bz2 tbz2 tbz"}, {1, "BZh"sv}, bzip2_block_size),
    bytes({"XZ", "xz txz"}, {1,
                             "\xFD"
                             "7zXZ\0"sv}),
    bytes("CAB", {1, "MSCF\0\0\0\0"sv}),
    bytes({"PSD", "psd psb"}, {1, "8BPS"sv}),
    ruled("OGV", {1, "OggS"sv}, theora_first_packet),
    bytes({"OGG", "ogg oga opus spx"}, {1, "OggS"sv}),
    // An Embedded OpenType font opens with its own little-endian size, which
    // can look like an MP3 frame or an ARJ archive: told first.
    ruled("EOT", {35, "\x4C\x50"sv}, eot_header, eot_size),
    bytes("MP3", {1, "ID3"sv}),
    bytes("MP3", {1, "\xFF\xFA"sv}),  // Layer III frames: MPEG-1
    bytes("MP3", {1, "\xFF\xFB"sv}),
    bytes("MP3", {1, "\xFF\xF2"sv}),  // MPEG-2
    bytes("MP3", {1, "\xFF\xF3"sv}),
    bytes("MP3", {1, "\xFF\xE2"sv}),  // MPEG-2.5
    bytes("MP3", {1, "\xFF\xE3"sv}),
    bytes("CR3", {5, "ftyp"sv}, {9, "crx "sv}),  // a Canon raw, before the ftyp catch-all
    bytes({"MOV", "mov qt"}, {5, "ftyp"sv}, {9, "qt  "sv}),
    bytes({"M4A", "m4a m4b"}, {5, "ftyp"sv}, {9, "M4A "sv}),
    bytes({"3GP", "3gp 3gpp"}, {5, "ftyp"sv}, {9, "3gp"sv}),
    bytes("3G2", {5, "ftyp"sv}, {9, "3g2"sv}),
    // Still images of the same box format: named by their brand where whole
    // names can carry the extension, else no verdict.
    whole_only(bytes({"HEIC", "heic heics hif"}, {5, "ftyp"sv}, {9, "heic"sv})),
    whole_only(bytes({"HEIC", "heic heics hif"}, {5, "ftyp"sv}, {9, "heix"sv})),
    whole_only(bytes({"HEIC", "heic heics hif"}, {5, "ftyp"sv}, {9, "heim"sv})),
    whole_only(bytes({"HEIC", "heic heics hif"}, {5, "ftyp"sv}, {9, "heis"sv})),
    whole_only(bytes({"HEIC", "heic heics hif"}, {5, "ftyp"sv}, {9, "hevc"sv})),
    whole_only(bytes({"HEIC", "heic heics hif"}, {5, "ftyp"sv}, {9, "hevx"sv})),
    whole_only(bytes({"HEIF", "heif heifs hif"}, {5, "ftyp"sv}, {9, "mif1"sv})),
    whole_only(bytes({"HEIF", "heif heifs hif"}, {5, "ftyp"sv}, {9, "msf1"sv})),
    whole_only(bytes({"AVIF", "avif avifs"}, {5, "ftyp"sv}, {9, "avif"sv})),
    whole_only(bytes({"AVIF", "avif avifs"}, {5, "ftyp"sv}, {9, "avis"sv})),
    bytes("", {5, "ftyp"sv}, {9, "avif"sv}),
    bytes("", {5, "ftyp"sv}, {9, "avis"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heic"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heix"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heim"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heis"sv}),
    bytes("", {5, "ftyp"sv}, {9, "hevc"sv}),
    bytes("", {5, "ftyp"sv}, {9, "hevx"sv}),
    bytes("", {5, "ftyp"sv}, {9, "mif1"sv}),
    bytes("", {5, "ftyp"sv}, {9, "msf1"sv}),
    bytes({"MP4", "mp4 m4v"}, {5, "ftyp"sv}),
    bytes({"MKV", "mkv mka mks mk3d"}, {1, "\x1A\x45\xDF\xA3"sv}),
    bytes("FLV", {1, "FLV\x01"sv}),
    bytes({"ASF", "asf wma wmv"},
          {1, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv}),
    // A colour profile's big-endian size can be 00 00 01 BA, a program stream's
    // start: told first.
    ruled({"ICC", "icc icm"}, {37, "acsp"sv}, icc_profile, icc_size),
    bytes({"MPG", "mpg mpeg mpe m1v m2v vob"}, {1, "\0\0\x01\xBA"sv}),  // program stream
    bytes({"MPG", "mpg mpeg mpe m1v m2v vob"}, {1, "\0\0\x01\xB3"sv}),  // video sequence
    bytes("SWF", {1, "FWS"sv}),
    bytes("SWF", {1, "CWS"sv}),
    bytes("SWF", {1, "ZWS"sv}),
    bytes({"AIF", "aif aiff aifc"}, {1, "FORM"sv}, {9, "AIFF"sv}, aiff_size),
    bytes({"AIF", "aif aiff aifc"}, {1, "FORM"sv}, {9, "AIFC"sv}, aiff_size),
    bytes({"AU", "au snd"}, {1, ".snd"sv}),
    bytes({"AU", "au snd"}, {1, "\0ds."sv}),
    whole_only(bytes({"WEBP", "webp"}, {1, "RIFF"sv}, {9, "WEBP"sv}, riff_size)),
    whole_only(bytes({"FLAC", "flac"}, {1, "fLaC"sv})),
    whole_only(bytes({"WOFF", "woff"}, {1, "wOFF"sv})),
    whole_only(bytes({"WOFF2", "woff2"}, {1, "wOF2"sv})),
    bytes("RMI", {1, "RIFF"sv}, {9, "RMID"sv}, riff_size),
    bytes("ANI", {1, "RIFF"sv}, {9, "ACON"sv}, riff_size),
    bytes({"DB", "db sqlite sqlite3 db3"}, {1, "SQLite format 3\0"sv}),
    bytes("WMF", {1, "\xD7\xCD\xC6\x9A"sv}),  // placeable
    bytes("WMF", {1, "\x01\0\x09\0\0\x01"sv}),
    bytes("WMF", {1, "\x01\0\x09\0\0\x03"sv}),
    bytes("WMF", {1, "\x02\0\x09\0\0\x01"sv}),
    bytes("WMF", {1, "\x02\0\x09\0\0\x03"sv}),
    bytes({"WPD", "wpd wp wp5 wp6"}, {1, "\xFFWPC"sv}),
    bytes("ARJ", {1, "\x60\xEA"sv}),
    bytes({"LZH", "lzh lha"}, {3, "-lh"sv}, {7, "-"sv}),
    bytes({"LZH", "lzh lha"}, {3, "-lz"sv}, {7, "-"sv}),
    bytes({"DEB", "deb udeb"}, {1, "!<arch>\ndebian-binary"sv}),
    bytes("RPM", {1, "\xED\xAB\xEE\xDB"sv}),
    bytes({"ZST", "zst tzst"}, {1, "\x28\xB5\x2F\xFD"sv}),
    bytes("LZ4", {1, "\x04\x22\x4D\x18"sv}),
    bytes("PFM", {1, "\0\x01"sv}, {67, "\x81\0\x0A\0\x2C\x01\x2C\x01"sv}, pfm_size),
    ruled("TTF", {1, "\0\x01\0\0"sv}, font_table_directory),
    ruled("TTF", {1, "true"sv}, font_table_directory),
    ruled("OTF", {1, "OTTO"sv}, font_table_directory),
    bytes("CHM", {1, "ITSF"sv}, {5, "\x03\0\0\0"sv}),
    bytes("VHD", {1, "conectix"sv}, {13, "\0\x01\0\0"sv}),  // the footer's copy at the start
    // Third round: formats recovered data holds, each told by its own mark.
    bytes("LNK", {1, "\x4C\0\0\0\x01\x14\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv}),
    ruled("XCF", {1, "gimp xcf "sv}, xcf_version),
    ruled({"DJV", "djv djvu"}, {1, "AT&TFORM"sv}, djvu_form, djvu_size),
    ruled({"VCF", "vcf vcard"}, {}, vcard_start),
    ruled("PFB", {1, "\x80\x01"sv}, pfb_font),
    ruled("DWG", {1, "AC10"sv}, dwg_version),
    bytes("RAF", {1, "FUJIFILMCCD-RAW "sv}),
    bytes("ORF", {1, "IIRO"sv}),
    bytes("ORF", {1, "IIRS"sv}),
    bytes("ORF", {1, "MMOR"sv}),
    bytes("RW2", {1, "IIU\0\x08\0\0\0"sv}),
    bytes("CRW", {1, "II\x1A\0\0\0HEAPCCDR"sv}),
    bytes("MNG", {1, "\x8AMNG\r\n\x1A\n"sv}),
    bytes("LZO", {1, "\x89LZO\0\r\n\x1A\n"sv}),
    bytes("LZ", {1, "LZIP\x01"sv}),
    bytes("CAF", {1, "caff\0\x01"sv}),
    ruled({"RM", "rm rmvb"}, {1, ".RMF\0\0\0\x12\0"sv}, realmedia_version),
    ruled({"RA", "ra"}, {1, ".ra\xFD\0"sv}, realaudio_version),
    bytes("DXF", {1, "AutoCAD Binary DXF\r\n\x1A\0"sv}),
    ruled("DPX", {}, dpx_header),
    ruled({"HDR", "hdr pic rgbe"}, {1, "#?"sv}, radiance_mark),
    bytes("MAT", {1, "MATLAB 5.0 MAT-file"sv}),
    bytes("MAT", {1, "MATLAB 7.3 MAT-file"sv}),
    bytes("XPM", {1, "/* XPM */"sv}),
    ruled("MO", {1, "\xDE\x12\x04\x95"sv}, mo_catalog),
    ruled("MO", {1, "\x95\x04\x12\xDE"sv}, mo_catalog),
    {"PST", {1, "!BDN"sv}, {9, "SM"sv}, pst_store},
    {"OST", {1, "!BDN"sv}, {9, "SO"sv}, pst_store},
    {"PAB", {1, "!BDN"sv}, {9, "AB"sv}, pst_store},
    bytes({"MDB", "mdb mde"}, {1, "\0\x01\0\0Standard Jet DB\0"sv}),
    ruled({"ICS", "ics ical ifb"}, {1, "BEGIN:VCALENDAR"sv}, calendar_version),
    ruled("VCS", {1, "BEGIN:VCALENDAR"sv}, vcalendar_version),
    ruled({"JP2", "jp2 jpf jpx jpm mj2"}, {1, "\0\0\0\x0CjP  \r\n\x87\n"sv}, jpeg2000_brand),
    bytes({"J2K", "j2k j2c jpc"}, {1, "\xFF\x4F\xFF\x51"sv}),
    ruled("EMF", {41, " EMF"sv}, emf_header, emf_size),
    ruled({"PHP", "php phtml php3 php4 php5"}, {1, "<?php"sv}, php_open),
    ruled({"PYC", "pyc pyo"}, {3, "\r\n"sv}, python_bytecode),
    ruled({"DBF", "dbf"}, {}, dbase_table, dbase_size),
    ruled({"CER", "cer der"}, {1, "\x30\x82"sv}, der_certificate, der_size),
    ruled({"PFX", "pfx p12"}, {1, "\x30"sv}, pkcs12_store, der_size),
    ruled({"SH", "sh bash"}, {1, "#!"sv}, script<Interpreter::shell>),
    ruled({"PY", "py pyw"}, {1, "#!"sv}, script<Interpreter::python>),
    ruled({"PL", "pl pm"}, {1, "#!"sv}, script<Interpreter::perl>),
    ruled({"RB", "rb"}, {1, "#!"sv}, script<Interpreter::ruby>),
    ruled({"PHP", "php phtml php3 php4 php5"}, {1, "#!"sv}, script<Interpreter::php>),
    ruled({"JS", "js mjs cjs"}, {1, "#!"sv}, script<Interpreter::node>),
    ruled({"CRT", "crt pem cer"}, {1, "-----BEGIN "sv}, armour<Armour::certificate>),
    ruled({"KEY", "key pem"}, {1, "-----BEGIN "sv}, armour<Armour::private_key>),
    ruled({"CSR", "csr req pem"}, {1, "-----BEGIN "sv}, armour<Armour::request>),
    ruled({"CRL", "crl pem"}, {1, "-----BEGIN "sv}, armour<Armour::revocations>),
    ruled({"P7B", "p7b p7c pem"}, {1, "-----BEGIN "sv}, armour<Armour::pkcs7>),
    ruled({"PEM", "pem pub"}, {1, "-----BEGIN "sv}, armour<Armour::public_key>),
    ruled({"ASC", "asc gpg pgp"}, {1, "-----BEGIN "sv}, armour<Armour::pgp>),
    ruled({"MHT", "mht mhtml"}, {1, "From: <Saved by "sv}, saved_web_page),
    ruled({"EML", "eml"}, {}, mail_message),
    ruled({"SRT", "srt"}, {}, srt_cue),
    ruled({"PBM", "pbm pnm"}, {1, "P"sv}, netpbm<'1', '4'>),
    ruled({"PGM", "pgm pnm"}, {1, "P"sv}, netpbm<'2', '5'>),
    ruled({"PPM", "ppm pnm"}, {1, "P"sv}, netpbm<'3', '6'>),
    ruled({"FIT", "fit fits fts"}, {1, "SIMPLE  ="sv}, fits_card),
    ruled("DXF", {}, dxf_section),
    ruled({"SVG", "svg svgz"}, {}, svg_start),
    ruled({"KML", "kml"}, {}, [](std::span<const char> h) { return root_first(h, "kml"); }),
    ruled({"GPX", "gpx"}, {}, [](std::span<const char> h) { return root_first(h, "gpx"); }),
    ruled("PCX", {1, "\x0A"sv}, pcx_header),
    ruled("ICO", {1, "\0\0\x01\0"sv}, icon_count),
    ruled("CUR", {1, "\0\0\x02\0"sv}, icon_count),
    ruled({"HTM", "htm html xhtml xht"}, {}, html_start),
    bytes({"XML", "xml xsd xsl xslt"}, {1, "<?xml"sv}),
    bytes({"XML", "xml xsd xsl xslt"}, {1, "\xEF\xBB\xBF<?xml"sv}),
    bytes({"XML", "xml xsd xsl xslt"}, {1, "\xFF\xFE<\0?\0x\0m\0l\0"sv}),
    bytes({"XML", "xml xsd xsl xslt"}, {1, "\xFE\xFF\0<\0?\0x\0m\0l"sv}),
    // Last: text that no row above knows is still text.
    block_rule(ruled({"TXT", "txt text"}, {}, plain_text)),
};

// The stored type of an OpenDocument file's first member, from 39 to the
// record's end: 42 bytes of it, enough to tell the four apart (a template
// is taken for its document, but for a text, which the next header ends).
const Refinement REFINEMENTS[] = {
    {"ZIP",
     ruled({"ODT", "odt ott"}, {39, "application/vnd.oasis.opendocument.textPK"sv}, mimetype_member,
           zip_size),
     "first member mimetype: OpenDocument text"},
    {"ZIP",
     ruled({"ODS", "ods ots"}, {39, "application/vnd.oasis.opendocument.spreads"sv},
           mimetype_member, zip_size),
     "first member mimetype: OpenDocument spreadsheet"},
    {"ZIP",
     ruled({"ODP", "odp otp"}, {39, "application/vnd.oasis.opendocument.present"sv},
           mimetype_member, zip_size),
     "first member mimetype: OpenDocument slides"},
    {"ZIP",
     ruled({"ODG", "odg otg"}, {39, "application/vnd.oasis.opendocument.graphic"sv},
           mimetype_member, zip_size),
     "first member mimetype: OpenDocument drawing"},
    {"ZIP",
     whole_only(
         ruled({"EPUB", "epub"}, {39, "application/epub+zipPK"sv}, mimetype_member, zip_size)),
     "first member mimetype: an EPUB book"},
    {"ZIP", ruled("JAR", {1, "PK\x03\x04"sv}, java_manifest, zip_size),
     "Java's manifest: a Java archive"},
    {"XML",
     ruled({"SVG", "svg svgz"}, {}, [](std::span<const char> h) { return root_named(h, "svg"); }),
     "root element svg: an SVG drawing"},
    {"XML", ruled({"HTM", "htm html xhtml xht"}, {}, xhtml_root), "an XHTML page"},
    {"XML", ruled({"KML", "kml"}, {}, [](std::span<const char> h) { return root_named(h, "kml"); }),
     "root element kml: a KML map"},
    {"XML", ruled({"GPX", "gpx"}, {}, [](std::span<const char> h) { return root_named(h, "gpx"); }),
     "root element gpx: a GPS track"},
    {"TIF", bytes("CR2", {1, "II*\0"sv}, {9, "CR\x02"sv}), "CR and version 2 at 9: a Canon raw"},
    {"EXE", ruled("DLL", {1, "MZ"sv}, pe_library), "PE header flags: a DLL"},
};

bool holds(std::span<const char> header, const BytesAt& test) {
  return test.position == 0 || (test.position <= header.size() &&
                                text_of(header).substr(test.position - 1).starts_with(test.bytes));
}

Span span_of(const BytesAt& test) {
  return {test.position, test.position + test.bytes.size() - 1};
}

Span joined(Span a, Span b) {
  if (a.first == 0) {
    return b;
  }
  if (b.first == 0) {
    return a;
  }
  return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

Span match(const ExtendedEntry& entry, std::span<const char> header) {
  if (!holds(header, entry.first_test) || !holds(header, entry.second_test)) {
    return {};
  }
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
  return ruled_span.first == 0 ? Span{} : joined(span, ruled_span);
}

// "%!PS-Adobe-" opens every DSC PostScript file; an EPS says " EPSF-" later
// on the same first line.
Span eps_comment_line(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  const auto at = line.find(" EPSF-", 11);
  return at == std::string_view::npos ? Span{} : Span{at + 1, at + 6};
}

// A block size of 1 to 9 hundred kilobytes.
Span bzip2_block_size(std::span<const char> header) {
  return header[3] >= '1' && header[3] <= '9' ? Span{4, 4} : Span{};
}

// Manufacturer 0A, a known version, run-length encoding, a known bit depth.
Span pcx_header(std::span<const char> header) {
  const auto version = static_cast<unsigned char>(header[1]);
  const auto depth = static_cast<unsigned char>(header[3]);
  const bool known_version = version == 0 || (version >= 2 && version <= 5);
  const bool known_depth = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  return known_version && header[2] == 0x01 && known_depth ? Span{1, 4} : Span{};
}

// An icon or cursor directory holds 1 to 255 images (little-endian count).
Span icon_count(std::span<const char> header) {
  const auto low = static_cast<unsigned char>(header[4]);
  return low >= 1 && header[5] == 0 ? Span{5, 6} : Span{};
}

// A font's table directory: a table count of 1 to 255 and the three search
// fields that follow from it.
Span font_table_directory(std::span<const char> header) {
  const auto word = [&](std::size_t position) { return big_endian(header, position, 2); };
  const unsigned tables = word(5);
  if (tables == 0 || tables > 255) {
    return {};
  }
  unsigned selector = 0;
  while ((2u << selector) <= tables) {
    ++selector;
  }
  const unsigned range = 16u << selector;
  const bool plausible = word(7) == range && word(9) == selector && word(11) == tables * 16 - range;
  return plausible ? Span{5, 12} : Span{};
}

// Theora video: the first packet of the first Ogg page, after the 27-byte
// page header and its segment table, is Theora's identification header.
Span theora_first_packet(std::span<const char> header) {
  const std::size_t packet = 28 + static_cast<unsigned char>(header[26]);
  const std::string_view mark = "\x80theora";
  if (packet + mark.size() - 1 > header.size() ||
      !text_of(header).substr(packet - 1).starts_with(mark)) {
    return {};
  }
  return {packet, packet + mark.size() - 1};
}

// A ZIP whose first member is "mimetype", stored, with no extra field: its
// bytes, the document's type, start at 39.
Span mimetype_member(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const bool stored_member = text.starts_with("PK\x03\x04") && text.substr(8, 2) == "\0\0"sv &&
                             text.substr(26, 4) == "\x08\0\0\0"sv &&
                             text.substr(30, 8) == "mimetype";
  return stored_member ? Span{27, 38} : Span{};
}

// A ZIP is a Java archive only where the record shows Java's manifest: a
// first member META-INF/MANIFEST.MF (any case); or a first member META-INF/
// that carries the jar tool's extra field (FE CA, no data); or a first
// member META-INF/ whose next local header, within what was read, names the
// manifest. An OpenDocument package's META-INF/ is followed by its own
// manifest.xml, and stays ZIP.
Span java_manifest(std::span<const char> header) {
  const std::string_view text = text_of(header);
  constexpr std::string_view MANIFEST = "META-INF/MANIFEST.MF";
  const std::size_t name_length = little_endian(header, 27, 2);
  const std::size_t extra_length = little_endian(header, 29, 2);
  const std::string_view name = text.substr(30, name_length);
  if (name.size() == MANIFEST.size() && same_letters(name, MANIFEST)) {
    return {31, 30 + MANIFEST.size()};
  }
  if (name != "META-INF/") {
    return {};
  }
  const std::string_view extra = text.substr(39, extra_length);
  for (std::size_t at = 0; at + 4 <= extra.size();
       at += 4 + little_endian(header, 40 + at + 2, 2)) {
    if (extra.substr(at, 4) == "\xFE\xCA\0\0"sv) {
      return {40 + at, 43 + at};
    }
  }
  const std::size_t next = 39 + extra_length + little_endian(header, 19, 4);
  if (next + 30 + MANIFEST.size() <= text.size() && text.substr(next, 4) == "PK\x03\x04" &&
      little_endian(header, next + 27, 2) == MANIFEST.size() &&
      same_letters(text.substr(next + 30, MANIFEST.size()), MANIFEST)) {
    return {next + 31, next + 30 + MANIFEST.size()};
  }
  return {};
}

// PostScript's own mark: %! then PS (%!PS-Adobe-3.0), or a line end, blank
// or tab. Anything else after %! is another language's comment (Octave's
// %!test, LaTeX's %!TEX root).
Span postscript_mark(std::span<const char> header) {
  if (header[2] == 'P' && header[3] == 'S') {
    return {1, 4};
  }
  const char after = header[2];
  return after == '\r' || after == '\n' || after == ' ' || after == '\t' ? Span{1, 3} : Span{};
}

// An ICC colour profile: acsp at 37, major version 2, 4 or 5, a known device
// class, a size of at least its 128-byte header.
Span icc_profile(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const auto major = static_cast<unsigned char>(header[8]);
  const std::string_view device = text.substr(12, 4);
  static constexpr std::string_view CLASSES[] = {"scnr", "mntr", "prtr", "link",
                                                 "spac", "abst", "nmcl"};
  const bool known = std::find(std::begin(CLASSES), std::end(CLASSES), device) != std::end(CLASSES);
  return (major == 2 || major == 4 || major == 5) && known && big_endian(header, 1, 4) >= 128
             ? Span{9, 16}
             : Span{};
}

// An Embedded OpenType font: its magic 4C 50 at 35, a known version, a size
// larger than its fixed header.
Span eot_header(std::span<const char> header) {
  const std::uint32_t version = little_endian(header, 9, 4);
  const bool known = version == 0x00010000 || version == 0x00020001 || version == 0x00020002;
  return known && little_endian(header, 1, 4) > 36 ? Span{9, 12} : Span{};
}

// A GIMP image: "gimp xcf " then "file" or "v" and three digits, then NUL.
Span xcf_version(std::span<const char> header) {
  const std::string_view text = text_of(header);
  if (text.substr(9, 5) == "file\0"sv) {
    return {10, 14};
  }
  const std::string_view v = text.substr(9, 5);
  return v[0] == 'v' && is_digit(v[1]) && is_digit(v[2]) && is_digit(v[3]) && v[4] == '\0'
             ? Span{10, 14}
             : Span{};
}

// A DjVu document: AT&TFORM, a size, then one of its own form types.
Span djvu_form(std::span<const char> header) {
  const std::string_view type = text_of(header).substr(12, 4);
  return type == "DJVU" || type == "DJVM" || type == "DJVI" || type == "THUM" ? Span{13, 16}
                                                                              : Span{};
}

// A vCard: after an optional UTF-8 mark, BEGIN:VCARD (any case) and a line
// end.
Span vcard_start(std::span<const char> header) {
  std::string_view text = text_of(header);
  const std::size_t mark = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  text.remove_prefix(mark);
  constexpr std::string_view BEGIN = "BEGIN:VCARD";
  if (!starts_with_letters(text, BEGIN) || text.size() <= BEGIN.size() ||
      (text[BEGIN.size()] != '\r' && text[BEGIN.size()] != '\n')) {
    return {};
  }
  return {mark + 1, mark + BEGIN.size()};
}

// A Type 1 font in its binary segments: 80 01, the segment's length, then the
// font's own first line at 7.
Span pfb_font(std::span<const char> header) {
  const std::string_view at = text_of(header).substr(6);
  return at.starts_with("%!PS-AdobeFont-") || at.starts_with("%!FontType1") ? Span{7, 8} : Span{};
}

// A drawing: AC10 and a known release, then five zero bytes.
Span dwg_version(std::span<const char> header) {
  const std::string_view text = text_of(header);
  static constexpr std::string_view RELEASES[] = {"12", "13", "14", "15", "18",
                                                  "21", "23", "24", "27", "32"};
  const bool known =
      std::find(std::begin(RELEASES), std::end(RELEASES), text.substr(4, 2)) != std::end(RELEASES);
  return known && text.substr(6, 5) == std::string_view("\0\0\0\0\0", 5) ? Span{5, 11} : Span{};
}

// A DPX image: SDPX or XPDS (either byte order), then V1.0 or V2.0 at 9.
Span dpx_header(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const std::string_view version = text.substr(8, 4);
  return (text.starts_with("SDPX") || text.starts_with("XPDS")) &&
                 (version == "V1.0" || version == "V2.0")
             ? Span{1, 12}
             : Span{};
}

// A Radiance picture: #?RADIANCE or #?RGBE, then a line end.
Span radiance_mark(std::span<const char> header) {
  const std::string_view text = text_of(header);
  for (const std::string_view mark : {"#?RADIANCE"sv, "#?RGBE"sv}) {
    if (text.starts_with(mark) && (text[mark.size()] == '\n' || text[mark.size()] == '\r')) {
      return {1, mark.size()};
    }
  }
  return {};
}

// A PHP script: <?php and a blank or a line end.
Span php_open(std::span<const char> header) {
  const char after = header[5];
  return after == ' ' || after == '\t' || after == '\n' || after == '\r' ? Span{1, 5} : Span{};
}

// A gettext catalog: the magic in either byte order, major revision 0 or 1,
// and table offsets that agree with the count.
Span mo_catalog(std::span<const char> header) {
  const bool little = static_cast<unsigned char>(header[0]) == 0xDE;
  const auto number = [&](std::size_t position) {
    return little ? little_endian(header, position, 4) : big_endian(header, position, 4);
  };
  const std::uint32_t major = number(5) >> 16;
  const std::uint64_t count = number(9);
  const std::uint64_t originals = number(13);
  const std::uint64_t translations = number(17);
  const bool consistent =
      originals >= 28 && originals % 4 == 0 && translations >= originals + 8 * count;
  return (major == 0 || major == 1) && consistent ? Span{1, 20} : Span{};
}

// An Outlook store: !BDN, client version 19, a file version in 14-40 (the
// row's letters at 9 tell a store, an offline store and an address book).
Span pst_store(std::span<const char> header) {
  const std::uint32_t version = little_endian(header, 11, 2);
  const bool store = little_endian(header, 13, 2) == 19 && version >= 14 && version <= 40;
  return store ? Span{1, 14} : Span{};
}

// A calendar: BEGIN:VCALENDAR and a line end, then VERSION:2.0 (iCalendar)
// or VERSION:1.0 (the older vCalendar) on a line of its own within what was
// read.
Span version_line(std::span<const char> header, std::string_view version) {
  const std::string_view text = text_of(header);
  constexpr std::size_t BEGIN = 15;
  if (text.size() <= BEGIN || (text[BEGIN] != '\r' && text[BEGIN] != '\n')) {
    return {};
  }
  const std::string line = "\nVERSION:" + std::string(version);
  for (std::size_t at = text.find(line); at != std::string_view::npos;
       at = text.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    if (end < text.size() && (text[end] == '\r' || text[end] == '\n')) {
      return {1, end};
    }
  }
  return {};
}

Span calendar_version(std::span<const char> header) {
  return version_line(header, "2.0");
}

Span vcalendar_version(std::span<const char> header) {
  return version_line(header, "1.0");
}

// JPEG 2000 in its box format: the signature box, then ftyp with a known
// brand.
Span jpeg2000_brand(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const std::string_view brand = text.substr(20, 4);
  return text.substr(16, 4) == "ftyp" &&
                 (brand == "jp2 " || brand == "jpx " || brand == "jpm " || brand == "mjp2")
             ? Span{17, 24}
             : Span{};
}

// An enhanced metafile: record type 1, a header of at least 88 bytes, the
// signature, version 0x00010000.
Span emf_header(std::span<const char> header) {
  return little_endian(header, 1, 4) == 1 && little_endian(header, 5, 4) >= 88 &&
                 little_endian(header, 45, 4) == 0x00010000
             ? Span{1, 48}
             : Span{};
}

// Python's compiled code: a magic of its release, line end at 3, then its
// code object where that release puts it (E3 or 63: a code object, marked
// referenced or not).
Span python_bytecode(std::span<const char> header) {
  const std::uint32_t magic = little_endian(header, 1, 2);
  const auto code_at = [&](std::size_t position) {
    const auto byte = static_cast<unsigned char>(header[position - 1]);
    return byte == 0xE3 || byte == 0x63;
  };
  if (magic >= 3390 && magic <= 3999) {  // 3.7 on: flags, then 8 bytes
    const std::uint32_t flags = little_endian(header, 5, 4);
    return (flags == 0 || flags == 1 || flags == 3) && code_at(17) ? Span{1, 17} : Span{};
  }
  if (magic >= 3000 && magic <= 3389) {  // 3.0 to 3.6: 8 or 12 bytes before
    return code_at(9) ? Span{1, 9} : code_at(13) ? Span{1, 13} : Span{};
  }
  const bool python2 = (magic >= 62011 && magic <= 62211) || magic == 60717 || magic == 60202 ||
                       magic == 50823 || magic == 20121;
  return python2 && static_cast<unsigned char>(header[8]) == 0x63 ? Span{1, 9} : Span{};
}

// A dBASE table: a version of the family, a date, a header whose size is
// its 32-byte fields and terminator, reserved bytes zero, and a first field
// descriptor with a name and a known type.
Span dbase_table(std::span<const char> header) {
  const auto version = static_cast<unsigned char>(header[0]);
  static constexpr unsigned char VERSIONS[] = {0x02, 0x03, 0x30, 0x31, 0x32, 0x43, 0x63,
                                               0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
  if (std::find(std::begin(VERSIONS), std::end(VERSIONS), version) == std::end(VERSIONS)) {
    return {};
  }
  const auto month = static_cast<unsigned char>(header[2]);
  const auto day = static_cast<unsigned char>(header[3]);
  const std::uint32_t header_size = little_endian(header, 9, 2);
  const std::uint32_t record_size = little_endian(header, 11, 2);
  // Visual FoxPro keeps 263 more bytes after the terminator.
  const std::uint32_t fixed = version >= 0x30 && version <= 0x32 ? 32 + 1 + 263 : 32 + 1;
  const bool sizes =
      header_size >= fixed + 32 && (header_size - fixed) % 32 == 0 && record_size >= 2;
  const std::string_view text = text_of(header);
  const bool reserved_zero = text.substr(12, 16).find_first_not_of('\0') == std::string_view::npos;
  const std::string_view name = text.substr(32, 11);
  const std::size_t name_end = std::min(name.find('\0'), name.size());
  const bool named = name_end > 0 && (is_letter(name[0]) || name[0] == '_') &&
                     std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(name_end),
                                 [](char c) { return is_letter(c) || is_digit(c) || c == '_'; }) &&
                     name.substr(name_end).find_first_not_of('\0') == std::string_view::npos;
  const bool typed =
      std::string_view("CNLDMFBGPYTIV@O+").find(header[43]) != std::string_view::npos;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && sizes && reserved_zero && named &&
                 typed
             ? Span{1, 44}
             : Span{};
}

// A DER certificate: a sequence holding the signed part, which opens with
// its explicit version (1 to 3) and the serial number.
Span der_certificate(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const auto version = static_cast<unsigned char>(header[12]);
  const std::uint32_t whole = big_endian(header, 3, 2);
  const std::uint32_t signed_part = big_endian(header, 7, 2);
  return text.substr(4, 2) == "\x30\x82"sv && text.substr(8, 4) == "\xA0\x03\x02\x01"sv &&
                 version <= 2 && header[13] == 0x02 && whole >= signed_part + 4
             ? Span{1, 14}
             : Span{};
}

// A PKCS#12 store: version 3, then the data content type of its safe.
Span pkcs12_store(std::span<const char> header) {
  const std::string_view text = text_of(header);
  constexpr std::string_view DATA = "\x06\x09\x2A\x86\x48\x86\xF7\x0D\x01\x07\x01";
  if (text.starts_with("\x30\x82"sv) && text.substr(4, 5) == "\x02\x01\x03\x30\x82"sv &&
      text.substr(11).starts_with(DATA)) {
    return {1, 11 + DATA.size()};
  }
  if (text.starts_with("\x30\x80\x02\x01\x03\x30\x80"sv) && text.substr(7).starts_with(DATA)) {
    return {1, 7 + DATA.size()};
  }
  return {};
}

// A Windows program's PE header, where bytes 61-64 put it inside what was
// read, flags a library.
Span pe_library(std::span<const char> header) {
  constexpr std::uint32_t LIBRARY = 0x2000;
  const std::uint64_t at = little_endian(header, 61, 4);
  if (at < 64 || at + 24 > header.size() || text_of(header).substr(at, 4) != "PE\0\0"sv) {
    return {};
  }
  const std::uint32_t flags = little_endian(header, at + 23, 2);
  return (flags & LIBRARY) != 0 ? Span{at + 1, at + 24} : Span{};
}

// A RealMedia file's header object: .RMF, its size 18, version 0 or 1.
Span realmedia_version(std::span<const char> header) {
  const auto version = static_cast<unsigned char>(header[9]);
  return version <= 1 ? Span{1, 10} : Span{};
}

// A RealAudio file of its first versions: .ra FD, version 3, 4 or 5.
Span realaudio_version(std::span<const char> header) {
  const auto version = static_cast<unsigned char>(header[5]);
  return version >= 3 && version <= 5 ? Span{1, 6} : Span{};
}

// A tar's first header: ustar at 258, then NUL and 00 (POSIX) or two blanks
// and NUL (GNU), and a header checksum that adds up.
Span tar_header(std::span<const char> header) {
  constexpr std::size_t HEADER_SIZE = 512;
  const std::string_view text = text_of(header);
  if (text.size() < HEADER_SIZE) {
    return {};
  }
  const std::string_view after = text.substr(262, 3);
  if (after !=
          "\x00"
          "00"sv &&
      after != "  \0"sv) {
    return {};
  }
  const std::string_view field = text.substr(148, 8);
  const std::size_t at = std::min(field.find_first_not_of(' '), field.size());
  const OctalDigits stored = octal_digits(field, at, field.size());
  const std::size_t end = at + stored.count;
  if (stored.count == 0 || (end < field.size() && field[end] != '\0' && field[end] != ' ')) {
    return {};
  }
  std::uint32_t sum = 8 * ' ';  // the checksum's own field counts as blanks
  for (std::size_t i = 0; i < HEADER_SIZE; ++i) {
    if (i < 148 || i >= 156) {
      sum += static_cast<unsigned char>(text[i]);
    }
  }
  return sum == stored.value ? Span{149, 265} : Span{};
}

}  // namespace

RefinedMatch try_refinements(std::string_view container, std::span<const char> header,
                             bool whole_names) {
  for (const Refinement& refinement : REFINEMENTS) {
    if (refinement.container != container || (refinement.entry.whole_only && !whole_names)) {
      continue;
    }
    const Span span = match(refinement.entry, header);
    if (span.first != 0) {
      return {&refinement, span};
    }
  }
  return {};
}

bool same_container(std::string_view container, std::string_view extension) {
  if (extension == container) {
    return true;
  }
  return std::any_of(std::begin(REFINEMENTS), std::end(REFINEMENTS), [&](const Refinement& r) {
    return r.container == container && r.entry.extension == extension;
  });
}

bool extended_table_gives(std::string_view extension) {
  return !extension.empty() &&
         (std::any_of(std::begin(EXTENDED_TABLE), std::end(EXTENDED_TABLE),
                      [&](const ExtendedEntry& e) { return e.extension == extension; }) ||
          std::any_of(std::begin(REFINEMENTS), std::end(REFINEMENTS),
                      [&](const Refinement& r) { return r.entry.extension == extension; }) ||
          std::any_of(std::begin(COMPOUND_FORMATS), std::end(COMPOUND_FORMATS),
                      [&](const CompoundFormat& f) { return f.extension == extension; }));
}

std::string_view extended_aliases(std::string_view extension) {
  for (const ExtendedEntry& entry : EXTENDED_TABLE) {
    if (entry.extension == extension && !entry.aliases.empty()) {
      return entry.aliases;
    }
  }
  for (const Refinement& refinement : REFINEMENTS) {
    if (refinement.entry.extension == extension && !refinement.entry.aliases.empty()) {
      return refinement.entry.aliases;
    }
  }
  for (const CompoundFormat& format : COMPOUND_FORMATS) {
    if (format.extension == extension) {
      return format.aliases;
    }
  }
  return {};
}

std::size_t extended_table_formats() {
  std::vector<std::string_view> seen;
  const auto add = [&](std::string_view extension) {
    const bool eight = std::any_of(SIGNATURE_TABLE.begin(), SIGNATURE_TABLE.end(),
                                   [&](const Signature& s) { return s.extension == extension; });
    if (!extension.empty() && !eight &&
        std::find(seen.begin(), seen.end(), extension) == seen.end()) {
      seen.push_back(extension);
    }
  };
  for (const ExtendedEntry& entry : EXTENDED_TABLE) {
    if (!entry.whole_only) {
      add(entry.extension);
    }
  }
  for (const Refinement& refinement : REFINEMENTS) {
    if (!refinement.entry.whole_only) {
      add(refinement.entry.extension);
    }
  }
  for (const CompoundFormat& format : COMPOUND_FORMATS) {
    add(format.extension);
  }
  return seen.size();
}

ExtendedMatch try_extended_table(std::span<const char> header, bool whole_names, bool block_read) {
  for (const ExtendedEntry& entry : EXTENDED_TABLE) {
    if ((entry.whole_only && !whole_names) || (entry.needs_block && !block_read)) {
      continue;
    }
    const Span span = match(entry, header);
    if (span.first != 0) {
      return {&entry, span};
    }
  }
  return {};
}

}  // namespace queltrix
