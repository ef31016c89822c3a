// Rules of the extended table for binary formats: what fixed bytes alone
// cannot say (a version, a count, a checksum, a brand, a member's name). Each
// takes the first block and returns the positions that decided, from 1; none
// where it does not match.
#pragma once

#include <span>

#include "identify/header_numbers.h"

namespace queltrix::binary_rules {

// Archives and containers.
Span tar_header(std::span<const char> block);
Span bzip2_block_size(std::span<const char> block);
Span mimetype_member(std::span<const char> block);
Span java_manifest(std::span<const char> block);
Span pe_library(std::span<const char> block);

// Pictures and drawings.
Span pcx_header(std::span<const char> block);
Span icon_count(std::span<const char> block);
Span xcf_version(std::span<const char> block);
Span djvu_form(std::span<const char> block);
Span dwg_version(std::span<const char> block);
Span dpx_header(std::span<const char> block);
Span radiance_mark(std::span<const char> block);
Span jpeg2000_brand(std::span<const char> block);
Span emf_header(std::span<const char> block);
Span icc_profile(std::span<const char> block);

// Still images of the ftyp box format, by the brand at 9: one of the format
// named, or any of them where the format is not named.
enum class StillImage { any, heic, heif, avif };
Span still_image_brand(std::span<const char> block, StillImage wanted);
template <StillImage wanted>
Span still_image(std::span<const char> block) {
  return still_image_brand(block, wanted);
}

// Sound and video.
Span theora_first_packet(std::span<const char> block);

// An ID3v2 tag opens MP3 files and other streams alike: where the tag, by its
// own size, ends inside what was read, the stream after it decides. A tag
// that runs past what was read gives none.
enum class TaggedStream { none, mp3, flac, musepack, monkeys_audio, adts };
Span stream_after_tag(std::span<const char> block, TaggedStream wanted);
template <TaggedStream wanted>
Span id3_tagged(std::span<const char> block) {
  return stream_after_tag(block, wanted);
}
Span realmedia_version(std::span<const char> block);
Span realaudio_version(std::span<const char> block);

// Fonts.
Span font_table_directory(std::span<const char> block);
Span eot_header(std::span<const char> block);
Span pfb_font(std::span<const char> block);

// Data, code and keys.
Span mo_catalog(std::span<const char> block);
Span pst_store(std::span<const char> block);
Span python_bytecode(std::span<const char> block);
Span dbase_table(std::span<const char> block);
Span der_certificate(std::span<const char> block);
Span pkcs12_store(std::span<const char> block);

}  // namespace queltrix::binary_rules
