#include "identify/signature_checks.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "identify/header_numbers.h"

namespace queltrix {

using namespace std::string_view_literals;

// PK and a record of the ZIP format: a member's local header, the central
// directory (a fragment from inside an archive), the end of an empty
// archive, the mark that opens a split archive, or the zip64 and signature
// records.
bool zip_record_type(std::span<const char> header, std::uint64_t) {
  static constexpr std::string_view RECORDS[] = {
      "\x03\x04"sv, "\x01\x02"sv, "\x05\x06"sv, "\x07\x08"sv,
      "\x06\x06"sv, "\x06\x07"sv, "\x05\x05"sv, "00"sv,
  };
  const std::string_view type = text_of(header).substr(2, 2);
  return std::find(std::begin(RECORDS), std::end(RECORDS), type) != std::end(RECORDS);
}

bool gif_version(std::span<const char> header, std::uint64_t) {
  const std::string_view version = text_of(header).substr(3, 3);
  return version == "87a" || version == "89a";
}

// JFIF at 7 is the APP0 segment of a JPEG, which opens with its start of
// image.
bool jpeg_start(std::span<const char> header, std::uint64_t) {
  return text_of(header).starts_with("\xFF\xD8"sv);
}

// A DOS program's header: a last page of under 512 bytes, at least one
// page, a header of at least 32 bytes that fits the pages and holds its
// relocations. Windows reads only the PE header's offset at 61, so a
// program may leave the rest zero: then PE where it points, within what was
// read, or an offset under 64 KiB past it (a fragment, or a program read
// without its first block); an offset of text bytes is far larger.
bool mz_header(std::span<const char> header, std::uint64_t) {
  const std::uint32_t last_page = little_endian(header, 3, 2);
  const std::uint32_t pages = little_endian(header, 5, 2);
  const std::uint32_t relocations = little_endian(header, 7, 2);
  const std::uint32_t header_bytes = little_endian(header, 9, 2) * 16;
  const std::uint32_t relocations_at = little_endian(header, 25, 2);
  const bool dos_header = last_page < 512 && pages >= 1 && header_bytes >= 32 &&
                          header_bytes <= pages * 512 &&
                          (relocations == 0 || relocations_at + 4 * relocations <= header_bytes);
  if (dos_header) {
    return true;
  }
  constexpr std::uint64_t PE_REACH = 0x10000;
  const std::uint64_t pe_at = little_endian(header, 61, 4);
  if (pe_at < 64 || pe_at >= PE_REACH) {
    return false;
  }
  if (pe_at + 4 > header.size()) {
    return true;
  }
  // A PE header, or a 16-bit or OS/2 program's.
  const std::string_view mark = text_of(header).substr(pe_at, 2);
  return text_of(header).substr(pe_at, 4) == "PE\0\0"sv || mark == "NE" || mark == "LE" ||
         mark == "LX";
}

// AVI and WAV are forms of a RIFF file.
bool riff_start(std::span<const char> header, std::uint64_t) {
  return text_of(header).starts_with("RIFF");
}

// A bitmap's information header of a size that exists, and its pixels past
// the two headers and, where the size is known, inside the file.
bool bmp_header(std::span<const char> header, std::uint64_t file_size) {
  static constexpr std::uint32_t INFO_SIZES[] = {12, 40, 52, 56, 64, 108, 124};
  constexpr std::uint32_t FILE_HEADER = 14;
  const std::uint32_t info_size = little_endian(header, 15, 4);
  const std::uint32_t pixels_at = little_endian(header, 11, 4);
  const bool known =
      std::find(std::begin(INFO_SIZES), std::end(INFO_SIZES), info_size) != std::end(INFO_SIZES);
  return known && pixels_at >= FILE_HEADER + info_size && (file_size == 0 || pixels_at < file_size);
}

// MThd and its chunk length, which is 6.
bool midi_header_length(std::span<const char> header, std::uint64_t) {
  return text_of(header).substr(4, 4) == "\0\0\0\x06"sv;
}

}  // namespace queltrix
