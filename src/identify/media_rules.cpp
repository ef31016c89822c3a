#include "identify/media_rules.h"

#include <cstdint>
#include <string_view>

namespace queltrix::media_rules {

using namespace std::string_view_literals;

namespace {

unsigned byte_at(std::span<const char> block, std::size_t offset) {
  return static_cast<unsigned char>(block[offset]);
}

constexpr bool is_upper_case(char c) {
  return c >= 'A' && c <= 'Z';
}

// ADTS: sync 0xFFF, layer 00, then a sampling rate index below 13 and a
// frame length of at least its own 7-byte header. The fixed part of the
// header (MPEG version, layer, profile, rate, channels) is the stream's.
struct AdtsHeader {
  unsigned fixed = 0;
  std::size_t length = 0;
};
bool adts_header_at(std::span<const char> block, std::size_t at, AdtsHeader& header) {
  if (at + 7 > block.size() || byte_at(block, at) != 0xFF ||
      (byte_at(block, at + 1) & 0xF6) != 0xF0 || ((byte_at(block, at + 2) >> 2) & 0x0F) >= 13) {
    return false;
  }
  header.fixed = byte_at(block, at + 1) << 16 | (byte_at(block, at + 2) & 0xFD) << 8 |
                 (byte_at(block, at + 3) & 0xC0);
  header.length = (byte_at(block, at + 3) & 0x03) << 11 | byte_at(block, at + 4) << 3 |
                  byte_at(block, at + 5) >> 5;
  return header.length >= 7;
}

// AC-3's frame sizes in 16-bit words, by the bit rate's index (frmsizecod
// halved): 48 kHz takes 2 words a kbit/s, 32 kHz 3, 44.1 kHz what its rate
// leaves, a word more for an odd frmsizecod.
constexpr unsigned AC3_RATES[] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                  192, 224, 256, 320, 384, 448, 512, 576, 640};
std::size_t ac3_frame_bytes(unsigned rate_code, unsigned size_code) {
  const unsigned rate = AC3_RATES[size_code / 2];
  switch (rate_code) {
    case 0:
      return 4 * rate;
    case 1:
      return 2 * (rate * 96000 / 44100 + size_code % 2);
    default:
      return 6 * rate;
  }
}

// AC-3 sync 0B 77, a sample rate code below 3, a frame size code below 38
// and a bit stream id of AC-3's (8 or below; E-AC-3's are higher).
bool ac3_header_at(std::span<const char> block, std::size_t at) {
  return at + 6 <= block.size() && byte_at(block, at) == 0x0B && byte_at(block, at + 1) == 0x77 &&
         (byte_at(block, at + 4) >> 6) < 3 && (byte_at(block, at + 4) & 0x3F) < 38 &&
         (byte_at(block, at + 5) >> 3) <= 8;
}

// Transport packets of the size given, their sync byte after the lead
// given: every one that starts in the block has it, no transport error and
// an adaptation field control that is not the reserved 00; four at least.
Span packets(std::span<const char> block, std::size_t lead, std::size_t size) {
  constexpr std::size_t FEWEST = 4;
  std::size_t count = 0;
  for (std::size_t at = lead; at + 4 <= block.size(); at += size, ++count) {
    if (byte_at(block, at) != 0x47 || (byte_at(block, at + 1) & 0x80) != 0 ||
        (byte_at(block, at + 3) & 0x30) == 0) {
      return {};
    }
  }
  return count >= FEWEST ? Span{lead + 1, lead + (count - 1) * size + 1} : Span{};
}

}  // namespace

Span adts_frames(std::span<const char> block) {
  AdtsHeader first;
  AdtsHeader second;
  if (!adts_header_at(block, 0, first) || !adts_header_at(block, first.length, second) ||
      second.fixed != first.fixed) {
    return {};
  }
  return {1, first.length + 7};
}

Span ac3_frames(std::span<const char> block) {
  if (!ac3_header_at(block, 0)) {
    return {};
  }
  const std::size_t length = ac3_frame_bytes(byte_at(block, 4) >> 6, byte_at(block, 4) & 0x3F);
  const bool same_stream = ac3_header_at(block, length) &&
                           byte_at(block, length + 4) >> 6 == byte_at(block, 4) >> 6 &&
                           byte_at(block, length + 5) >> 3 == byte_at(block, 5) >> 3;
  return same_stream ? Span{1, length + 6} : Span{};
}

Span transport_packets(std::span<const char> block) {
  return packets(block, 0, 188);
}

Span timed_transport_packets(std::span<const char> block) {
  return packets(block, 4, 192);
}

// A DV frame opens with its DIF sequence's first six blocks of 80 bytes: the
// header (section type 0), two subcode blocks (1) and three video auxiliary
// blocks (2), numbered in order, of sequence 0; the header's reserved bits
// set.
Span dv_dif_blocks(std::span<const char> block) {
  struct Dif {
    unsigned section;
    unsigned number;
  };
  constexpr Dif FIRST_BLOCKS[] = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}};
  constexpr std::size_t DIF = 80;
  if (block.size() < DIF * std::size(FIRST_BLOCKS) || (byte_at(block, 3) & 0x7F) != 0x3F) {
    return {};
  }
  for (std::size_t i = 0; i < std::size(FIRST_BLOCKS); ++i) {
    const std::size_t at = i * DIF;
    if (byte_at(block, at) >> 5 != FIRST_BLOCKS[i].section || (byte_at(block, at) & 0x10) == 0 ||
        (byte_at(block, at + 1) & 0xF7) != 0x07 ||
        byte_at(block, at + 2) != FIRST_BLOCKS[i].number) {
      return {};
    }
  }
  return {1, DIF * (std::size(FIRST_BLOCKS) - 1) + 3};
}

// A header partition pack's key: open or closed, complete or not (01-04),
// then 00.
Span mxf_partition(std::span<const char> block) {
  const unsigned status = byte_at(block, 14);
  return status >= 1 && status <= 4 && block[15] == 0 ? Span{15, 16} : Span{};
}

// A multi-page PCX: its page table of offsets past the table's start, the
// first page's at 8 or later, the next one 0 (the table's end) or after it.
Span dcx_pages(std::span<const char> block) {
  const std::uint32_t first = little_endian(block, 5, 4);
  const std::uint32_t next = little_endian(block, 9, 4);
  return first >= 8 && first < 0x80000000 && (next == 0 || next > first) ? Span{5, 12} : Span{};
}

// DICOM's file meta group 0002 after DICM, its first element's value
// representation in upper-case letters.
Span dicom_meta(std::span<const char> block) {
  return block.size() >= 138 && is_upper_case(block[136]) && is_upper_case(block[137])
             ? Span{129, 138}
             : Span{};
}

// BPG: a pixel format of 0 to 5 and a bit depth of 8 to 14.
Span bpg_header(std::span<const char> block) {
  const unsigned packed = byte_at(block, 4);
  return packed >> 5 <= 5 && (packed & 0x0F) <= 6 ? Span{1, 5} : Span{};
}

// QOI: a width and height above 0, 3 or 4 channels, colour space 0 or 1.
Span qoi_header(std::span<const char> block) {
  return big_endian(block, 5, 4) > 0 && big_endian(block, 9, 4) > 0 &&
                 (block[12] == 3 || block[12] == 4) && (block[13] == 0 || block[13] == 1)
             ? Span{1, 14}
             : Span{};
}

}  // namespace queltrix::media_rules
