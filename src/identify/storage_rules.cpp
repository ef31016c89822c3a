#include "identify/storage_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace queltrix::storage_rules {

using namespace std::string_view_literals;

namespace {

// Digits of the base given (8 or 16) as text, all of them, read as a number;
// none where one is not a digit.
std::optional<std::uint64_t> digits_of(std::string_view field, unsigned base) {
  std::uint64_t value = 0;
  for (const char c : field) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= base) {
      return std::nullopt;
    }
    value = value * base + digit;
  }
  return value;
}

// A member's mode: a file type cpio writes, or 0 for the trailer.
bool cpio_mode(std::uint64_t mode) {
  static constexpr std::uint64_t TYPES[] = {0140000, 0120000, 0100000, 060000,
                                            040000,  020000,  010000};
  return mode == 0 ||
         std::find(std::begin(TYPES), std::end(TYPES), mode & 0170000) != std::end(TYPES);
}

// The member's name after its header: the length the header gives with its
// NUL, inside the block, and no NUL or control character before it.
bool cpio_name(std::string_view text, std::size_t at, std::uint64_t length) {
  if (length < 2 || at + length > text.size() || text[at + length - 1] != '\0') {
    return false;
  }
  const std::string_view name = text.substr(at, length - 1);
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
}

// The header through the member's name, where the mode is one cpio writes
// and the name after the header holds together.
Span cpio_header_span(std::string_view text, std::size_t header, std::uint64_t mode,
                      std::uint64_t name_length) {
  return cpio_mode(mode) && cpio_name(text, header, name_length)
             ? Span{1, header + static_cast<std::size_t>(name_length)}
             : Span{};
}

}  // namespace

Span compress_flags(std::span<const char> block) {
  const auto flags = static_cast<unsigned char>(block[2]);
  const unsigned bits = flags & 0x1F;
  return (flags & 0x60) == 0 && bits >= 9 && bits <= 16 ? Span{1, 3} : Span{};
}

// 070701 or 070702, then 13 fields of 8 hexadecimal digits: the mode is the
// second, the name's length the twelfth; the name follows at 111.
Span cpio_new_header(std::span<const char> block) {
  constexpr std::size_t HEADER = 110;
  const std::string_view text = text_of(block);
  if (text.size() < HEADER) {
    return {};
  }
  for (std::size_t field = 0; field < 13; ++field) {
    if (!digits_of(text.substr(6 + 8 * field, 8), 16)) {
      return {};
    }
  }
  const std::uint64_t mode = *digits_of(text.substr(14, 8), 16);
  const std::uint64_t name_length = *digits_of(text.substr(94, 8), 16);
  return cpio_header_span(text, HEADER, mode, name_length);
}

// 070707, then octal fields: six of 6 digits (the mode the third), the time
// in 11, the name's length in 6 and the size in 11; the name follows at 77.
Span cpio_old_ascii_header(std::span<const char> block) {
  constexpr std::size_t HEADER = 76;
  const std::string_view text = text_of(block);
  if (!digits_of(text.substr(6, HEADER - 6), 8)) {
    return {};
  }
  const std::uint64_t mode = *digits_of(text.substr(18, 6), 8);
  const std::uint64_t name_length = *digits_of(text.substr(59, 6), 8);
  return cpio_header_span(text, HEADER, mode, name_length);
}

// The binary form: 13 numbers of 16 bits in the byte order the magic shows
// (C7 71: little-endian), the mode the fourth, the name's length the
// eleventh; the name follows at 27.
Span cpio_binary_header(std::span<const char> block) {
  constexpr std::size_t HEADER = 26;
  const bool little = static_cast<unsigned char>(block[0]) == 0xC7;
  const auto half = [&](std::size_t position) {
    return little ? little_endian(block, position, 2) : big_endian(block, position, 2);
  };
  const std::uint64_t name_length = half(21);
  return cpio_header_span(text_of(block), HEADER, half(7), name_length);
}

// RE~^, the header's length (7 at least), its flags: volume, comment,
// lock, solid.
Span rar14_header(std::span<const char> block) {
  return little_endian(block, 5, 2) >= 7 && (static_cast<unsigned char>(block[6]) & 0xF0) == 0
             ? Span{1, 7}
             : Span{};
}

// QFI FB, version 1, a cluster of 2^9 to 2^16 bytes and L2 tables of 2^6 to
// 2^13 entries.
Span qcow1_header(std::span<const char> block) {
  const auto cluster_bits = static_cast<unsigned char>(block[32]);
  const auto l2_bits = static_cast<unsigned char>(block[33]);
  return big_endian(block, 5, 4) == 1 && cluster_bits >= 9 && cluster_bits <= 16 && l2_bits >= 6 &&
                 l2_bits <= 13
             ? Span{1, 34}
             : Span{};
}

// QFI FB, version 2 or 3, a cluster of 2^9 to 2^21 bytes, encryption none,
// AES or LUKS.
Span qcow2_header(std::span<const char> block) {
  const std::uint32_t version = big_endian(block, 5, 4);
  const std::uint32_t cluster_bits = big_endian(block, 21, 4);
  return (version == 2 || version == 3) && cluster_bits >= 9 && cluster_bits <= 21 &&
                 big_endian(block, 33, 4) <= 2
             ? Span{1, 36}
             : Span{};
}

// KDMV, version 1 to 3, and the 512 entries a grain table always holds.
Span vmdk_sparse_header(std::span<const char> block) {
  const std::uint32_t version = little_endian(block, 5, 4);
  return version >= 1 && version <= 3 && little_endian(block, 45, 4) == 512 ? Span{1, 48} : Span{};
}

// The descriptor's first line, alone on it.
Span vmdk_descriptor(std::span<const char> block) {
  constexpr std::string_view FIRST_LINE = "# Disk DescriptorFile";
  const char after = block[FIRST_LINE.size()];
  return after == '\n' || after == '\r' ? Span{1, FIRST_LINE.size() + 1} : Span{};
}

// The banner before the signature at 65, as VirtualBox and QEMU write it:
// "<<< ", the product's name, " Disk Image >>>" and a line end; then major
// version 1.
Span vdi_banner(std::span<const char> block) {
  const std::string_view banner = text_of(block).substr(0, 64);
  constexpr std::string_view END = " Disk Image >>>\n";
  return banner.starts_with("<<< ") && banner.find(END) != std::string_view::npos &&
                 little_endian(block, 71, 2) == 1
             ? Span{1, 72}
             : Span{};
}

}  // namespace queltrix::storage_rules
