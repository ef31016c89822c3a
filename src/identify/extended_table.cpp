#include "identify/extended_table.h"

#include <algorithm>

#include "driver/fields.h"

namespace queltrix {
namespace {

using namespace std::string_view_literals;

constexpr ExtendedEntry bytes(std::string_view extension, BytesAt first, BytesAt second = {}) {
  return {extension, first, second, nullptr};
}

constexpr ExtendedEntry ruled(std::string_view extension, BytesAt first, HeaderRule rule) {
  return {extension, first, {}, rule};
}

// In the order they are tried: the first entry that matches decides.
const ExtendedEntry EXTENDED_TABLE[] = {
    bytes("JPG", {1, "\xFF\xD8\xFF"sv}),
    bytes("PNG", {1, "\x89PNG\r\n\x1A\n"sv}),
    bytes("TIF", {1, "II*\0"sv}),
    bytes("TIF", {1, "MM\0*"sv}),
    bytes("TIF", {1, "II+\0"sv}),  // BigTIFF
    bytes("TIF", {1, "MM\0+"sv}),
    bytes("PDF", {1, "%PDF-"sv}),
    bytes("EPS", {1, "\xC5\xD0\xD3\xC6"sv}),  // with a binary preview
    ruled("EPS", {1, "%!PS-Adobe-"sv}, eps_comment_line),
    bytes("PFA", {1, "%!PS-AdobeFont-"sv}),
    bytes("PFA", {1, "%!FontType1-"sv}),
    bytes("PS", {1, "%!PS"sv}),
    bytes("RTF", {1, "{\\rtf"sv}),
    bytes("7Z", {1, "7z\xBC\xAF\x27\x1C"sv}),
    bytes("RAR", {1, "Rar!\x1A\x07"sv}),
    bytes("GZ", {1, "\x1F\x8B\x08"sv}),
    ruled("BZ2", {1, "BZh"sv}, bzip2_block_size),
    bytes("XZ", {1,
                 "\xFD"
                 "7zXZ\0"sv}),
    bytes("CAB", {1, "MSCF\0\0\0\0"sv}),
    bytes("PSD", {1, "8BPS"sv}),
    bytes("OGG", {1, "OggS"sv}),
    bytes("MP3", {1, "ID3"sv}),
    bytes("MP3", {1, "\xFF\xFA"sv}),  // Layer III frames: MPEG-1
    bytes("MP3", {1, "\xFF\xFB"sv}),
    bytes("MP3", {1, "\xFF\xF2"sv}),  // MPEG-2
    bytes("MP3", {1, "\xFF\xF3"sv}),
    bytes("MP3", {1, "\xFF\xE2"sv}),  // MPEG-2.5
    bytes("MP3", {1, "\xFF\xE3"sv}),
    bytes("MOV", {5, "ftyp"sv}, {9, "qt  "sv}),
    bytes("M4A", {5, "ftyp"sv}, {9, "M4A "sv}),
    bytes("3GP", {5, "ftyp"sv}, {9, "3gp"sv}),
    bytes("3G2", {5, "ftyp"sv}, {9, "3g2"sv}),
    bytes("", {5, "ftyp"sv}, {9, "avif"sv}),  // still images of the same box format
    bytes("", {5, "ftyp"sv}, {9, "avis"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heic"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heix"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heim"sv}),
    bytes("", {5, "ftyp"sv}, {9, "heis"sv}),
    bytes("", {5, "ftyp"sv}, {9, "hevc"sv}),
    bytes("", {5, "ftyp"sv}, {9, "hevx"sv}),
    bytes("", {5, "ftyp"sv}, {9, "mif1"sv}),
    bytes("", {5, "ftyp"sv}, {9, "msf1"sv}),
    bytes("MP4", {5, "ftyp"sv}),
    bytes("MKV", {1, "\x1A\x45\xDF\xA3"sv}),
    bytes("FLV", {1, "FLV\x01"sv}),
    bytes("ASF", {1, "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C"sv}),
    bytes("MPG", {1, "\0\0\x01\xBA"sv}),  // program stream
    bytes("MPG", {1, "\0\0\x01\xB3"sv}),  // video sequence
    bytes("SWF", {1, "FWS"sv}),
    bytes("SWF", {1, "CWS"sv}),
    bytes("SWF", {1, "ZWS"sv}),
    bytes("AIF", {1, "FORM"sv}, {9, "AIFF"sv}),
    bytes("AIF", {1, "FORM"sv}, {9, "AIFC"sv}),
    bytes("AU", {1, ".snd"sv}),
    bytes("AU", {1, "\0ds."sv}),
    bytes("RMI", {1, "RIFF"sv}, {9, "RMID"sv}),
    bytes("DB", {1, "SQLite format 3\0"sv}),
    bytes("WMF", {1, "\xD7\xCD\xC6\x9A"sv}),  // placeable
    bytes("WMF", {1, "\x01\0\x09\0\0\x01"sv}),
    bytes("WMF", {1, "\x01\0\x09\0\0\x03"sv}),
    bytes("WMF", {1, "\x02\0\x09\0\0\x01"sv}),
    bytes("WMF", {1, "\x02\0\x09\0\0\x03"sv}),
    bytes("WPD", {1, "\xFFWPC"sv}),
    bytes("ARJ", {1, "\x60\xEA"sv}),
    bytes("LZH", {3, "-lh"sv}, {7, "-"sv}),
    bytes("LZH", {3, "-lz"sv}, {7, "-"sv}),
    ruled("PCX", {1, "\x0A"sv}, pcx_header),
    ruled("ICO", {1, "\0\0\x01\0"sv}, icon_count),
    ruled("CUR", {1, "\0\0\x02\0"sv}, icon_count),
    ruled("HTM", {}, html_start),
    bytes("XML", {1, "<?xml"sv}),
    bytes("XML", {1, "\xEF\xBB\xBF<?xml"sv}),
    bytes("XML", {1, "\xFF\xFE<\0?\0x\0m\0l\0"sv}),
    bytes("XML", {1, "\xFE\xFF\0<\0?\0x\0m\0l"sv}),
};

std::string_view text_of(std::span<const char> header) {
  return {header.data(), header.size()};
}

bool holds(std::span<const char> header, const BytesAt& test) {
  return test.position == 0 || text_of(header).substr(test.position - 1).starts_with(test.bytes);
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

}  // namespace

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

// "<!DOCTYPE html" or "<html", letters in any case, after an optional UTF-8
// byte-order mark and blanks or line ends. Markup that starts later than the
// record cannot be told from the record alone.
Span html_start(std::span<const char> header) {
  std::string_view text = text_of(header);
  std::size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
    ++at;
  }
  text.remove_prefix(at);
  for (const std::string_view start : {"<!DOCTYPE html"sv, "<html"sv}) {
    if (starts_with_letters(text, start)) {
      return {at + 1, at + start.size()};
    }
  }
  return {};
}

ExtendedMatch try_extended_table(std::span<const char> header) {
  for (const ExtendedEntry& entry : EXTENDED_TABLE) {
    const Span span = match(entry, header);
    if (span.first != 0) {
      return {&entry, span};
    }
  }
  return {};
}

}  // namespace queltrix
