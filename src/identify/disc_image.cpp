/*
 * Recognises an ISO 9660 image in two steps, because its telling bytes lie past the 4,096 bytes of
 * the first block. volume_descriptor_place judges from that block whether a second read is
 * worthwhile and gives its place, and iso_volume then judges the bytes found there.
 * disc_image_span explains a verdict already reached and tests nothing but zeros.
 */
#include "identify/disc_image.h"

#include <algorithm>
#include <string_view>

namespace queltrix {
namespace {

using namespace std::string_view_literals;

constexpr std::uint64_t DESCRIPTOR_OFFSET = 32768;
constexpr std::size_t DESCRIPTOR_SIZE = 2048;
constexpr std::size_t FIRST_BLOCK = 4096;
constexpr std::size_t PARTITION_TABLE = 446;  // four entries of 16 bytes, then 55 AA
constexpr std::size_t ZEROS_SHOWN = 12;

bool all_zeros(std::string_view block) {
  return std::all_of(block.begin(), block.end(), [](char c) { return c == '\0'; });
}

// A boot record whose four partition entries are each inactive or active.
bool boot_record(std::string_view block) {
  if (block.substr(510, 2) != "\x55\xAA"sv) {
    return false;
  }
  for (std::size_t entry = 0; entry < 4; ++entry) {
    // The status is an entry's first byte, so the four lie at offsets 446, 462, 478 and 494.
    const auto status = static_cast<unsigned char>(block[PARTITION_TABLE + entry * 16]);
    if (status != 0x00 && status != 0x80) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<FilePlace> volume_descriptor_place(std::span<const char> first_block,
                                                 std::uint64_t file_size) {
  const std::string_view block = text_of(first_block);
  // The size is tested before boot_record runs, whose substr at 510 would throw on a block shorter
  // than that.
  if (block.size() < FIRST_BLOCK || file_size < DESCRIPTOR_OFFSET + DESCRIPTOR_SIZE ||
      (!all_zeros(block) && !boot_record(block))) {
    return std::nullopt;
  }
  return FilePlace{DESCRIPTOR_OFFSET, DESCRIPTOR_SIZE};
}

bool iso_volume(std::span<const char> descriptor) {
  const std::string_view bytes = text_of(descriptor);
  if (bytes.size() < DESCRIPTOR_SIZE || bytes.substr(1, 6) != "CD001\x01"sv) {
    return false;
  }
  // A boot record, a primary, supplementary or partition descriptor, or the
  // set's end.
  const auto type = static_cast<unsigned char>(bytes[0]);
  return type <= 3 || type == 255;
}

Span disc_image_span(std::span<const char> first_block) {
  return all_zeros(text_of(first_block)) ? Span{1, ZEROS_SHOWN} : Span{511, 512};
}

}  // namespace queltrix
