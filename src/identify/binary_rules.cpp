#include "identify/binary_rules.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "shared/letters.h"

namespace queltrix::binary_rules {

using namespace std::string_view_literals;

// A block size of 1 to 9 hundred kilobytes.
Span bzip2_block_size(std::span<const char> block) {
  return block[3] >= '1' && block[3] <= '9' ? Span{4, 4} : Span{};
}

// Manufacturer 0A, a known version, run-length encoding, a known bit depth.
Span pcx_header(std::span<const char> block) {
  const auto version = static_cast<unsigned char>(block[1]);
  const auto depth = static_cast<unsigned char>(block[3]);
  const bool known_version = version == 0 || (version >= 2 && version <= 5);
  const bool known_depth = depth == 1 || depth == 2 || depth == 4 || depth == 8;
  return known_version && block[2] == 0x01 && known_depth ? Span{1, 4} : Span{};
}

// An icon or cursor directory holds 1 to 255 images (little-endian count).
Span icon_count(std::span<const char> block) {
  const auto low = static_cast<unsigned char>(block[4]);
  return low >= 1 && block[5] == 0 ? Span{5, 6} : Span{};
}

// A font's table directory: a table count of 1 to 255 and the three search
// fields that follow from it.
Span font_table_directory(std::span<const char> block) {
  const auto word = [&](std::size_t position) { return big_endian(block, position, 2); };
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
Span theora_first_packet(std::span<const char> block) {
  const std::size_t packet = 28 + static_cast<unsigned char>(block[26]);
  const std::string_view mark = "\x80theora";
  if (packet + mark.size() - 1 > block.size() ||
      !text_of(block).substr(packet - 1).starts_with(mark)) {
    return {};
  }
  return {packet, packet + mark.size() - 1};
}

namespace {

// An ID3v2 tag's header at a place (from 0): version 2, 3 or 4, no flag its
// version lacks, and a size of four bytes of seven bits each. Where the tag
// ends: after its header, the size, and the footer that version 4 may flag;
// 0 where no tag holds together there.
std::size_t id3_tag_end(std::string_view text, std::size_t from) {
  constexpr std::size_t HEADER = 10;
  if (from + HEADER > text.size() || !text.substr(from).starts_with("ID3")) {
    return 0;
  }
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[from + at]); };
  const unsigned major = byte(3);
  static constexpr unsigned char UNKNOWN_FLAGS[] = {0x3F, 0x1F, 0x0F};  // versions 2, 3, 4
  if (major < 2 || major > 4 || byte(4) == 0xFF || (byte(5) & UNKNOWN_FLAGS[major - 2]) != 0) {
    return 0;
  }
  std::size_t size = 0;
  for (std::size_t at = 6; at < HEADER; ++at) {
    if (byte(at) >= 0x80) {
      return 0;
    }
    size = size << 7 | byte(at);
  }
  const bool footer = major == 4 && (byte(5) & 0x10) != 0;
  return from + HEADER + size + (footer ? HEADER : 0);
}

// The stream that starts at a place: an MPEG audio frame of Layer III (a
// known version, bitrate and sample rate), an ADTS frame, or a stream's own
// mark.
TaggedStream stream_at(std::string_view text, std::size_t at) {
  const std::string_view start = text.substr(at, 4);
  if (start == "fLaC") {
    return TaggedStream::flac;
  }
  if (start.starts_with("MP+") || start == "MPCK") {
    return TaggedStream::musepack;
  }
  if (start == "MAC ") {
    return TaggedStream::monkeys_audio;
  }
  const auto b1 = static_cast<unsigned char>(start[1]);
  const auto b2 = static_cast<unsigned char>(start[2]);
  if (static_cast<unsigned char>(start[0]) != 0xFF || (b1 & 0xE0) != 0xE0) {
    return TaggedStream::none;
  }
  if ((b1 & 0xF6) == 0xF0) {
    return (b2 >> 2 & 0x0F) < 13 ? TaggedStream::adts : TaggedStream::none;
  }
  const unsigned version = b1 >> 3 & 0x03;  // 1 is reserved
  const unsigned layer = b1 >> 1 & 0x03;    // 1 is Layer III
  const bool known = version != 1 && layer == 1 && (b2 >> 4) != 0x0F && (b2 >> 2 & 0x03) != 3;
  return known ? TaggedStream::mp3 : TaggedStream::none;
}

}  // namespace

// Zero bytes some taggers leave past the tag's declared end are passed over,
// and a second tag after the first.
Span stream_after_tag(std::span<const char> block, TaggedStream wanted) {
  const std::string_view text = text_of(block);
  std::size_t at = id3_tag_end(text, 0);
  if (at == 0) {
    return {};
  }
  for (std::size_t next = at; next != 0; next = id3_tag_end(text, at)) {
    at = std::min(text.find_first_not_of('\0', next), text.size());
  }
  if (at + 4 > text.size()) {
    return {};
  }
  return stream_at(text, at) == wanted ? Span{1, at + 4} : Span{};
}

// A ZIP whose first member is "mimetype", stored, with no extra field: its
// bytes, the document's type, start at 39.
Span mimetype_member(std::span<const char> block) {
  const std::string_view text = text_of(block);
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
Span java_manifest(std::span<const char> block) {
  const std::string_view text = text_of(block);
  constexpr std::string_view MANIFEST = "META-INF/MANIFEST.MF";
  const std::size_t name_length = little_endian(block, 27, 2);
  const std::size_t extra_length = little_endian(block, 29, 2);
  const std::string_view name = text.substr(30, name_length);
  if (name.size() == MANIFEST.size() && same_letters(name, MANIFEST)) {
    return {31, 30 + MANIFEST.size()};
  }
  if (name != "META-INF/") {
    return {};
  }
  const std::string_view extra = text.substr(39, extra_length);
  for (std::size_t at = 0; at + 4 <= extra.size(); at += 4 + little_endian(block, 40 + at + 2, 2)) {
    if (extra.substr(at, 4) == "\xFE\xCA\0\0"sv) {
      return {40 + at, 43 + at};
    }
  }
  const std::size_t next = 39 + extra_length + little_endian(block, 19, 4);
  if (next + 30 + MANIFEST.size() <= text.size() && text.substr(next, 4) == "PK\x03\x04" &&
      little_endian(block, next + 27, 2) == MANIFEST.size() &&
      same_letters(text.substr(next + 30, MANIFEST.size()), MANIFEST)) {
    return {next + 31, next + 30 + MANIFEST.size()};
  }
  return {};
}

// An ICC colour profile: acsp at 37, major version 2, 4 or 5, a known device
// class, a size of at least its 128-byte header.
Span icc_profile(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const auto major = static_cast<unsigned char>(block[8]);
  const std::string_view device = text.substr(12, 4);
  static constexpr std::string_view CLASSES[] = {"scnr", "mntr", "prtr", "link",
                                                 "spac", "abst", "nmcl"};
  const bool known = std::find(std::begin(CLASSES), std::end(CLASSES), device) != std::end(CLASSES);
  return (major == 2 || major == 4 || major == 5) && known && big_endian(block, 1, 4) >= 128
             ? Span{9, 16}
             : Span{};
}

// An Embedded OpenType font: its magic 4C 50 at 35, a known version, a size
// larger than its fixed header.
Span eot_header(std::span<const char> block) {
  const std::uint32_t version = little_endian(block, 9, 4);
  const bool known = version == 0x00010000 || version == 0x00020001 || version == 0x00020002;
  return known && little_endian(block, 1, 4) > 36 ? Span{9, 12} : Span{};
}

// A GIMP image: "gimp xcf " then "file" or "v" and three digits, then NUL.
Span xcf_version(std::span<const char> block) {
  const std::string_view text = text_of(block);
  if (text.substr(9, 5) == "file\0"sv) {
    return {10, 14};
  }
  const std::string_view v = text.substr(9, 5);
  return v[0] == 'v' && is_digit(v[1]) && is_digit(v[2]) && is_digit(v[3]) && v[4] == '\0'
             ? Span{10, 14}
             : Span{};
}

// A DjVu document: AT&TFORM, a size, then one of its own form types.
Span djvu_form(std::span<const char> block) {
  const std::string_view type = text_of(block).substr(12, 4);
  return type == "DJVU" || type == "DJVM" || type == "DJVI" || type == "THUM" ? Span{13, 16}
                                                                              : Span{};
}

// A Type 1 font in its binary segments: 80 01, the segment's length, then the
// font's own first line at 7.
Span pfb_font(std::span<const char> block) {
  const std::string_view at = text_of(block).substr(6);
  return at.starts_with("%!PS-AdobeFont-") || at.starts_with("%!FontType1") ? Span{7, 8} : Span{};
}

// A drawing: AC10 and a known release, then five zero bytes.
Span dwg_version(std::span<const char> block) {
  const std::string_view text = text_of(block);
  static constexpr std::string_view RELEASES[] = {"12", "13", "14", "15", "18",
                                                  "21", "23", "24", "27", "32"};
  const bool known =
      std::find(std::begin(RELEASES), std::end(RELEASES), text.substr(4, 2)) != std::end(RELEASES);
  return known && text.substr(6, 5) == std::string_view("\0\0\0\0\0", 5) ? Span{5, 11} : Span{};
}

// A DPX image: SDPX or XPDS (either byte order), then V1.0 or V2.0 at 9.
Span dpx_header(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const std::string_view version = text.substr(8, 4);
  return (text.starts_with("SDPX") || text.starts_with("XPDS")) &&
                 (version == "V1.0" || version == "V2.0")
             ? Span{1, 12}
             : Span{};
}

// A Radiance picture: #?RADIANCE or #?RGBE, then a line end.
Span radiance_mark(std::span<const char> block) {
  const std::string_view text = text_of(block);
  for (const std::string_view mark : {"#?RADIANCE"sv, "#?RGBE"sv}) {
    if (text.starts_with(mark) && (text[mark.size()] == '\n' || text[mark.size()] == '\r')) {
      return {1, mark.size()};
    }
  }
  return {};
}

// A gettext catalog: the magic in either byte order, major revision 0 or 1,
// and table offsets that agree with the count.
Span mo_catalog(std::span<const char> block) {
  const bool little = static_cast<unsigned char>(block[0]) == 0xDE;
  const auto number = [&](std::size_t position) {
    return little ? little_endian(block, position, 4) : big_endian(block, position, 4);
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
Span pst_store(std::span<const char> block) {
  const std::uint32_t version = little_endian(block, 11, 2);
  const bool store = little_endian(block, 13, 2) == 19 && version >= 14 && version <= 40;
  return store ? Span{1, 14} : Span{};
}

// JPEG 2000 in its box format: the signature box, then ftyp with a known
// brand.
Span jpeg2000_brand(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const std::string_view brand = text.substr(20, 4);
  return text.substr(16, 4) == "ftyp" &&
                 (brand == "jp2 " || brand == "jpx " || brand == "jpm " || brand == "mjp2")
             ? Span{17, 24}
             : Span{};
}

// The brands of the still images, at 9.
struct Brand {
  std::string_view brand;
  StillImage image;
};
constexpr Brand STILL_IMAGE_BRANDS[] = {
    {"heic", StillImage::heic}, {"heix", StillImage::heic}, {"heim", StillImage::heic},
    {"heis", StillImage::heic}, {"hevc", StillImage::heic}, {"hevx", StillImage::heic},
    {"mif1", StillImage::heif}, {"msf1", StillImage::heif}, {"avif", StillImage::avif},
    {"avis", StillImage::avif},
};

Span still_image_brand(std::span<const char> block, StillImage wanted) {
  const std::string_view brand = text_of(block).substr(8, 4);
  for (const Brand& known : STILL_IMAGE_BRANDS) {
    if (known.brand == brand) {
      return wanted == StillImage::any || wanted == known.image ? Span{9, 12} : Span{};
    }
  }
  return {};
}

// An enhanced metafile: record type 1, a header of at least 88 bytes, the
// signature, version 0x00010000.
Span emf_header(std::span<const char> block) {
  return little_endian(block, 1, 4) == 1 && little_endian(block, 5, 4) >= 88 &&
                 little_endian(block, 45, 4) == 0x00010000
             ? Span{1, 48}
             : Span{};
}

// Python's compiled code: a magic of its release, line end at 3, then its
// code object where that release puts it (E3 or 63: a code object, marked
// referenced or not).
Span python_bytecode(std::span<const char> block) {
  const std::uint32_t magic = little_endian(block, 1, 2);
  const auto code_at = [&](std::size_t position) {
    const auto byte = static_cast<unsigned char>(block[position - 1]);
    return byte == 0xE3 || byte == 0x63;
  };
  if (magic >= 3390 && magic <= 3999) {  // 3.7 on: flags, then 8 bytes
    const std::uint32_t flags = little_endian(block, 5, 4);
    return (flags == 0 || flags == 1 || flags == 3) && code_at(17) ? Span{1, 17} : Span{};
  }
  if (magic >= 3000 && magic <= 3389) {  // 3.0 to 3.6: 8 or 12 bytes before
    return code_at(9) ? Span{1, 9} : code_at(13) ? Span{1, 13} : Span{};
  }
  const bool python2 = (magic >= 62011 && magic <= 62211) || magic == 60717 || magic == 60202 ||
                       magic == 50823 || magic == 20121;
  return python2 && static_cast<unsigned char>(block[8]) == 0x63 ? Span{1, 9} : Span{};
}

// A dBASE table: a version of the family, a date, a header whose size is
// its 32-byte fields and terminator, reserved bytes zero, and a first field
// descriptor with a name and a known type.
Span dbase_table(std::span<const char> block) {
  const auto version = static_cast<unsigned char>(block[0]);
  static constexpr unsigned char VERSIONS[] = {0x02, 0x03, 0x30, 0x31, 0x32, 0x43, 0x63,
                                               0x83, 0x8B, 0x8E, 0xCB, 0xF5, 0xFB};
  if (std::find(std::begin(VERSIONS), std::end(VERSIONS), version) == std::end(VERSIONS)) {
    return {};
  }
  const auto month = static_cast<unsigned char>(block[2]);
  const auto day = static_cast<unsigned char>(block[3]);
  const std::uint32_t header_size = little_endian(block, 9, 2);
  const std::uint32_t record_size = little_endian(block, 11, 2);
  // Visual FoxPro keeps 263 more bytes after the terminator.
  const std::uint32_t fixed = version >= 0x30 && version <= 0x32 ? 32 + 1 + 263 : 32 + 1;
  const bool sizes =
      header_size >= fixed + 32 && (header_size - fixed) % 32 == 0 && record_size >= 2;
  const std::string_view text = text_of(block);
  const bool reserved_zero = text.substr(12, 16).find_first_not_of('\0') == std::string_view::npos;
  const std::string_view name = text.substr(32, 11);
  const std::size_t name_end = std::min(name.find('\0'), name.size());
  const bool named = name_end > 0 && (is_letter(name[0]) || name[0] == '_') &&
                     std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(name_end),
                                 [](char c) { return is_letter(c) || is_digit(c) || c == '_'; }) &&
                     name.substr(name_end).find_first_not_of('\0') == std::string_view::npos;
  const bool typed = std::string_view("CNLDMFBGPYTIV@O+").find(block[43]) != std::string_view::npos;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && sizes && reserved_zero && named &&
                 typed
             ? Span{1, 44}
             : Span{};
}

// A DER certificate: a sequence holding the signed part, which opens with
// its explicit version (1 to 3) and the serial number.
Span der_certificate(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const auto version = static_cast<unsigned char>(block[12]);
  const std::uint32_t whole = big_endian(block, 3, 2);
  const std::uint32_t signed_part = big_endian(block, 7, 2);
  return text.substr(4, 2) == "\x30\x82"sv && text.substr(8, 4) == "\xA0\x03\x02\x01"sv &&
                 version <= 2 && block[13] == 0x02 && whole >= signed_part + 4
             ? Span{1, 14}
             : Span{};
}

// A PKCS#12 store: version 3, then the data content type of its safe.
Span pkcs12_store(std::span<const char> block) {
  const std::string_view text = text_of(block);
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
Span pe_library(std::span<const char> block) {
  constexpr std::uint32_t LIBRARY = 0x2000;
  const std::uint64_t at = little_endian(block, 61, 4);
  if (at < 64 || at + 24 > block.size() || text_of(block).substr(at, 4) != "PE\0\0"sv) {
    return {};
  }
  const std::uint32_t flags = little_endian(block, at + 23, 2);
  return (flags & LIBRARY) != 0 ? Span{at + 1, at + 24} : Span{};
}

// A RealMedia file's header object: .RMF, its size 18, version 0 or 1.
Span realmedia_version(std::span<const char> block) {
  const auto version = static_cast<unsigned char>(block[9]);
  return version <= 1 ? Span{1, 10} : Span{};
}

// A RealAudio file of its first versions: .ra FD, version 3, 4 or 5.
Span realaudio_version(std::span<const char> block) {
  const auto version = static_cast<unsigned char>(block[5]);
  return version >= 3 && version <= 5 ? Span{1, 6} : Span{};
}

// A tar's first header: ustar at 258, then NUL and 00 (POSIX) or two blanks
// and NUL (GNU), and a header checksum that adds up.
Span tar_header(std::span<const char> block) {
  constexpr std::size_t HEADER_SIZE = 512;
  const std::string_view text = text_of(block);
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

}  // namespace queltrix::binary_rules
