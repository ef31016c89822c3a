#include "identify/verdict.h"

#include <cstdio>

#include "identify/signature_table.h"

namespace queltrix {
namespace {

constexpr std::size_t NO_MATCH_BYTES = 12;

std::string hex_bytes(std::span<const char> header, Span span, std::size_t room) {
  std::string hex;
  for (std::size_t position = span.first; position <= span.last; ++position) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(header[position - 1])));
    const std::string next = (hex.empty() ? "" : " ") + std::string(digits);
    if (hex.size() + next.size() + (position < span.last ? 4 : 0) > room) {
      return hex + " ...";
    }
    hex += next;
  }
  return hex;
}

std::string positions_hold(std::span<const char> header, Span span, const std::string& before) {
  const std::string where =
      span.first == span.last
          ? "byte " + std::to_string(span.first) + " holds "
          : "bytes " + std::to_string(span.first) + "-" + std::to_string(span.last) + " hold ";
  const std::string line = before + where;
  return line + hex_bytes(header, span, WHY_LINE_LIMIT - line.size());
}

std::uint32_t little_endian(std::span<const char> header, std::size_t position, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(header[position - 1 + i]);
  }
  return value;
}

std::uint32_t big_endian(std::span<const char> header, std::size_t position) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<unsigned char>(header[position - 1 + i]);
  }
  return value;
}

std::string number(std::uint64_t value) {
  return std::to_string(value);
}

std::string declared_against_real(std::uint64_t declared, std::uint64_t real, bool pad_allowed) {
  if (real == declared || (pad_allowed && real == declared + 1)) {
    return "Size: complete, " + number(real) + " bytes as the header declares";
  }
  if (real < declared) {
    return "Size: truncated, holds " + number(real) + " of " + number(declared) + " bytes";
  }
  return "Size: " + number(real - declared) + " bytes past the declared end at " + number(declared);
}

// The line as worded, or a shorter form of it where a size of many digits
// would take it past the console's width.
std::string within_the_line(std::string line, std::string shorter) {
  return line.size() <= WHY_LINE_LIMIT ? line : shorter;
}

// A whole first part of a file that may go on past it: where it ends, of
// how many bytes.
std::string first_part_whole(std::string_view part, std::uint64_t end, std::uint64_t real) {
  const std::string of = number(end) + " of " + number(real) + " bytes";
  return within_the_line("Size: the first " + std::string(part) + " is whole, it ends at " + of,
                         "Size: first " + std::string(part) + " whole, ends at " + of);
}

constexpr std::string_view NO_SIZE = "Size: the header declares no size";

// A RIFF or IFF chunk: its size field, plus the 8 bytes of the chunk's own
// header; one pad byte after an odd size belongs to it.
std::string chunk_verdict(std::uint32_t size_field, std::uint64_t real) {
  if (size_field == 0 || size_field == 0xFFFFFFFF) {  // written while streaming
    return std::string(NO_SIZE);
  }
  return declared_against_real(std::uint64_t{size_field} + 8, real, size_field % 2 == 1);
}

// A ZIP file's first member: a 30-byte local header, its name and extra
// field, then its compressed data.
std::string zip_verdict(std::span<const char> header, std::uint64_t real) {
  const bool local_header = std::string_view(header.data(), 4) == std::string_view("PK\x03\x04", 4);
  const std::uint32_t flags = little_endian(header, 7, 2);
  const std::uint32_t compressed = little_endian(header, 19, 4);
  if (!local_header || (flags & 0x08) != 0 || compressed == 0xFFFFFFFF) {
    return std::string(NO_SIZE);  // sizes after the data, or in a ZIP64 field
  }
  const std::uint64_t member_end =
      30 + std::uint64_t{little_endian(header, 27, 2)} + little_endian(header, 29, 2) + compressed;
  if (real < member_end) {
    return "Size: truncated, holds " + number(real) + " bytes, the first member ends at " +
           number(member_end);
  }
  return first_part_whole("member", member_end, real);
}

}  // namespace

Verdict identify_header(DataArea& area, bool extended) {
  if (const Signature* signature = try_signatures(area)) {
    return {signature->extension,
            {signature->position, signature->position + signature->bytes.size() - 1}};
  }
  if (!extended) {
    return {};
  }
  const ExtendedMatch found = try_extended_table(area.HEADER);
  if (found.entry == nullptr) {
    return {};
  }
  if (found.entry->extension.empty()) {
    return {{}, found.span, true};
  }
  move_chars(area.NEW_EXT, found.entry->extension);
  return {found.entry->extension, found.span};
}

std::string why_line(const Verdict& verdict, std::span<const char> header, bool record_read) {
  if (!verdict.extension.empty()) {
    return positions_hold(header, verdict.span, "Why: " + std::string(verdict.extension) + ", ");
  }
  if (verdict.still_image) {
    return positions_hold(header, verdict.span, "Why: no verdict, a still image: ");
  }
  if (!record_read) {
    return "Why: no signature matches; the file is empty";
  }
  return positions_hold(header, {1, NO_MATCH_BYTES}, "Why: no signature matches; ");
}

std::optional<std::string> size_line(const Verdict& verdict, std::span<const char> header,
                                     std::uint64_t real_size) {
  const std::string_view extension = verdict.extension;
  const std::string_view chunk_id(header.data(), 4);
  if (extension == "BMP") {
    const std::uint32_t declared = little_endian(header, 3, 4);
    return declared == 0 ? std::string(NO_SIZE) : declared_against_real(declared, real_size, false);
  }
  // An AVI past 1 GiB goes on in further RIFF chunks after the first, which
  // is all the header declares: bytes past it are no sign of damage.
  if (extension == "AVI" && chunk_id == "RIFF") {
    const std::uint32_t size_field = little_endian(header, 5, 4);
    const std::uint64_t first_end = std::uint64_t{size_field} + 8 + size_field % 2;
    if (size_field != 0 && size_field != 0xFFFFFFFF && real_size > first_end) {
      return first_part_whole("chunk", first_end, real_size);
    }
  }
  // The eight find WAVE and AVI at 9 without looking at the RIFF at 1.
  if (extension == "WAV" || extension == "AVI" || extension == "RMI") {
    return chunk_id == "RIFF" ? chunk_verdict(little_endian(header, 5, 4), real_size)
                              : std::string(NO_SIZE);
  }
  if (extension == "AIF") {
    return chunk_verdict(big_endian(header, 5), real_size);
  }
  if (extension == "ZIP") {
    return zip_verdict(header, real_size);
  }
  return std::nullopt;
}

}  // namespace queltrix
