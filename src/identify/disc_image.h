// An ISO 9660 disc image: its first 32 KiB are a system area, empty or a
// hybrid image's boot record and partition table, and its first volume
// descriptor follows at 32,768, with "CD001" at 32,769.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "identify/header_numbers.h"

namespace queltrix {

struct DiscImageFormat {
  std::string_view extension;
  std::string_view aliases;
};
inline constexpr DiscImageFormat DISC_IMAGE_FORMAT = {"ISO", "iso"};

// Where the first volume descriptor is read: only where the first block makes
// a disc image likely (all zeros, or a boot record whose partition entries are
// sane) and the file holds the whole descriptor.
std::optional<FilePlace> volume_descriptor_place(std::span<const char> first_block,
                                                 std::uint64_t file_size);

// Whether the descriptor is ISO 9660's: a known type, "CD001", version 1.
bool iso_volume(std::span<const char> descriptor);

// What the why line shows of the first block: its zeros or its boot record's
// mark.
Span disc_image_span(std::span<const char> first_block);

}  // namespace queltrix
