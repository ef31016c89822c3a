#include "identify/size_rules.h"

#include <string_view>

#include "identify/header_numbers.h"
#include "run/data_area.h"

namespace queltrix {
namespace {

std::string number(std::uint64_t value) {
  return std::to_string(value);
}

// "1 byte", "2 bytes".
std::string bytes_of(std::uint64_t count) {
  return number(count) + (count == 1 ? " byte" : " bytes");
}

std::string declared_against_real(std::uint64_t declared, std::uint64_t real, bool pad_allowed) {
  if (real == declared || (pad_allowed && real == declared + 1)) {
    return "Size: complete, " + bytes_of(real) + " as the header declares";
  }
  if (real < declared) {
    return "Size: truncated, holds " + number(real) + " of " + bytes_of(declared);
  }
  return "Size: " + bytes_of(real - declared) + " past the declared end at " + number(declared);
}

// The line as worded, or a shorter form of it where a size of many digits
// would take it past the console's width.
std::string within_the_line(std::string line, std::string shorter) {
  return line.size() <= LINE_WIDTH ? line : shorter;
}

// A complete first part of a file that may go on past it: where it ends, of
// how many bytes.
std::string first_part_complete(std::string_view part, std::uint64_t end, std::uint64_t real) {
  const std::string of = number(end) + " of " + bytes_of(real);
  return within_the_line("Size: the first " + std::string(part) + " is whole, it ends at " + of,
                         "Size: first " + std::string(part) + " whole, ends at " + of);
}

constexpr std::string_view NO_SIZE = "Size: the header declares no size";

// A size field written while streaming, before the size was known.
bool streamed(std::uint32_t size_field) {
  return size_field == 0 || size_field == 0xFFFFFFFF;
}

// A RIFF or IFF chunk: its size field, plus the 8 bytes of the chunk's own
// header; one pad byte after an odd size belongs to it.
std::string chunk_verdict(std::uint32_t size_field, std::uint64_t real) {
  if (streamed(size_field)) {
    return std::string(NO_SIZE);
  }
  return declared_against_real(std::uint64_t{size_field} + 8, real, size_field % 2 == 1);
}

// The eight find WAVE and AVI at 9 without looking at the RIFF at 1.
bool riff_at_the_start(std::span<const char> header) {
  return std::string_view(header.data(), 4) == "RIFF";
}

}  // namespace

std::string bmp_size(std::span<const char> header, std::uint64_t real_size) {
  const std::uint32_t declared = little_endian(header, 3, 4);
  return declared == 0 ? std::string(NO_SIZE) : declared_against_real(declared, real_size, false);
}

std::string riff_size(std::span<const char> header, std::uint64_t real_size) {
  return riff_at_the_start(header) ? chunk_verdict(little_endian(header, 5, 4), real_size)
                                   : std::string(NO_SIZE);
}

// An AVI past 1 GiB goes on in further RIFF chunks after the first, which is
// all the header declares: bytes past it are no sign of damage.
std::string avi_size(std::span<const char> header, std::uint64_t real_size) {
  const std::uint32_t size_field = little_endian(header, 5, 4);
  const std::uint64_t first_end = std::uint64_t{size_field} + 8 + size_field % 2;
  if (riff_at_the_start(header) && !streamed(size_field) && real_size > first_end) {
    return first_part_complete("chunk", first_end, real_size);
  }
  return riff_size(header, real_size);
}

std::string aiff_size(std::span<const char> header, std::uint64_t real_size) {
  return chunk_verdict(big_endian(header, 5, 4), real_size);
}

// A ZIP file's first member: a 30-byte local header, its name and extra
// field, then its compressed data.
std::string zip_size(std::span<const char> header, std::uint64_t real_size) {
  const bool local_header = std::string_view(header.data(), 4) == std::string_view("PK\x03\x04", 4);
  const std::uint32_t flags = little_endian(header, 7, 2);
  const std::uint32_t compressed = little_endian(header, 19, 4);
  if (!local_header || (flags & 0x08) != 0 || compressed == 0xFFFFFFFF) {
    return std::string(NO_SIZE);  // sizes after the data, or in a ZIP64 field
  }
  const std::uint64_t member_end =
      30 + std::uint64_t{little_endian(header, 27, 2)} + little_endian(header, 29, 2) + compressed;
  if (real_size < member_end) {
    return "Size: truncated, holds " + bytes_of(real_size) + ", the first member ends at " +
           number(member_end);
  }
  return first_part_complete("member", member_end, real_size);
}

std::string tar_size(std::span<const char> header, std::uint64_t real_size) {
  constexpr std::uint64_t BLOCK = 512;
  if (header.size() < BLOCK) {
    return std::string(NO_SIZE);
  }
  const std::uint64_t size = octal_digits(text_of(header), 124, 12).value;
  const std::uint64_t member_end = BLOCK + (size + BLOCK - 1) / BLOCK * BLOCK;
  if (real_size < member_end) {
    return "Size: truncated, holds " + bytes_of(real_size) + ", the first member ends at " +
           number(member_end);
  }
  return first_part_complete("member", member_end, real_size);
}

std::string emf_size(std::span<const char> header, std::uint64_t real_size) {
  return declared_against_real(little_endian(header, 49, 4), real_size, false);
}

std::string icc_size(std::span<const char> header, std::uint64_t real_size) {
  return declared_against_real(big_endian(header, 1, 4), real_size, false);
}

std::string eot_size(std::span<const char> header, std::uint64_t real_size) {
  return declared_against_real(little_endian(header, 1, 4), real_size, false);
}

std::string pfm_size(std::span<const char> header, std::uint64_t real_size) {
  return declared_against_real(little_endian(header, 3, 4), real_size, false);
}

std::string djvu_size(std::span<const char> header, std::uint64_t real_size) {
  const std::uint32_t size_field = big_endian(header, 9, 4);
  return declared_against_real(std::uint64_t{size_field} + 12, real_size, size_field % 2 == 1);
}

std::string der_size(std::span<const char> header, std::uint64_t real_size) {
  if (static_cast<unsigned char>(header[1]) != 0x82) {
    return std::string(NO_SIZE);  // a length left open, ended by its content
  }
  return declared_against_real(std::uint64_t{big_endian(header, 3, 2)} + 4, real_size, false);
}

std::string dbase_size(std::span<const char> header, std::uint64_t real_size) {
  const std::uint64_t declared =
      little_endian(header, 9, 2) +
      std::uint64_t{little_endian(header, 5, 4)} * little_endian(header, 11, 2);
  return declared_against_real(declared, real_size, true);
}

}  // namespace queltrix
