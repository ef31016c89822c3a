/*
 * Decompresses raw deflate data from its start and returns at most the asked number of bytes.
 * inflate_prefix hands the input to an Inflater, whose run takes block after block; stored blocks
 * are copied, while fixed and dynamic ones build two Huffman codes and share one decoding loop.
 * Bits come through a single BitReader whose position carries over from block to block, and output
 * goes through put, which watches the limit. False from a step ends the run, be it for damage,
 * early end or a reached limit, and what was decoded so far is still returned.
 */
#include "identify/inflate.h"

#include <array>
#include <cstdint>
#include <optional>

namespace queltrix {
namespace {

constexpr int MAX_BITS = 15;
// The base and the value of the extra bits add up to a match length: index 9 has base 13 and one
// extra bit, so it means 13 or 14. The distance tables work the same way.
constexpr std::array<std::uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<std::uint16_t, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DISTANCE_EXTRA = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// A dynamic block sends its code length lengths in this order and may stop early; those not sent
// stay 0, meaning unused.
constexpr std::array<std::uint8_t, 19> CODE_LENGTH_ORDER = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};

// Bits from the lowest of each byte on, as deflate packs them.
class BitReader {
 public:
  explicit BitReader(std::string_view in) : in_(in) {}
  // Bytes are loaded only while bits are lacking, so fewer than 8 stay behind after a successful
  // take, and to_byte can drop them without losing a whole byte. Taking 0 bits succeeds even at
  // the end of the input.
  std::optional<unsigned> take(int n) {
    while (count_ < n) {
      if (at_ == in_.size()) {
        return std::nullopt;
      }
      buffer_ |= std::uint32_t{static_cast<unsigned char>(in_[at_++])} << count_;
      count_ += 8;
    }
    const unsigned value = buffer_ & ((1u << n) - 1);
    buffer_ >>= n;
    count_ -= n;
    return value;
  }
  // A stored block starts at the next byte: the bits left of this one go.
  void to_byte() {
    buffer_ = 0;
    count_ = 0;
  }
  // Call to_byte first, since bits still buffered would be passed over. The result is shorter than
  // n where the input ends.
  std::string_view bytes(std::size_t n) {
    const std::string_view got = in_.substr(at_, n);
    at_ += got.size();
    return got;
  }

 private:
  std::string_view in_;
  std::size_t at_ = 0;
  std::uint32_t buffer_ = 0;
  int count_ = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
  std::array<std::uint16_t, MAX_BITS + 1> count{};
  std::array<std::uint16_t, 320> symbol{};
};

// False for lengths that give more codes than bits can hold.
bool build(Huffman& code, const std::uint8_t* lengths, std::size_t n) {
  code.count.fill(0);
  for (std::size_t s = 0; s < n; ++s) {
    ++code.count[lengths[s]];
  }
  // Codes still free at each length: three codes of length 1 give 2 - 3 = -1 and are refused.
  // Codes left over are accepted, as a block may use a single distance code.
  int left = 1;
  for (int length = 1; length <= MAX_BITS; ++length) {
    left = (left << 1) - code.count[length];
    if (left < 0) {
      return false;
    }
  }
  // Where the symbols of each length start in the symbol list. Lengths 2, 1, 0, 2 give starts 0
  // for length 1 and 1 for length 2, and the list 1, 0, 3.
  std::array<std::uint16_t, MAX_BITS + 1> next{};
  for (int length = 1; length < MAX_BITS; ++length) {
    next[length + 1] = static_cast<std::uint16_t>(next[length] + code.count[length]);
  }
  for (std::size_t s = 0; s < n; ++s) {
    if (lengths[s] != 0) {
      code.symbol[next[lengths[s]]++] = static_cast<std::uint16_t>(s);
    }
  }
  return true;
}

// The next symbol, or -1 where the data ends or holds no valid code.
int decode(BitReader& bits, const Huffman& code) {
  // first is the lowest code of the current length and index the place of its symbol. With the
  // list 1, 0, 3 above, the bits 1, 1 miss at length 1, then give value 3, first 2 and index 1, so
  // entry 2: symbol 3.
  int value = 0;
  int first = 0;
  int index = 0;
  for (int length = 1; length <= MAX_BITS; ++length) {
    const auto bit = bits.take(1);
    if (!bit) {
      return -1;
    }
    value |= static_cast<int>(*bit);
    const int count = code.count[length];
    if (value - count < first) {
      return code.symbol[index + (value - first)];
    }
    index += count;
    first = (first + count) << 1;
    value <<= 1;
  }
  return -1;
}

class Inflater {
 public:
  Inflater(std::string_view in, std::size_t most) : bits_(in), most_(most) {}

  std::string run() {
    for (;;) {
      const auto last = bits_.take(1);
      const auto type = bits_.take(2);
      if (!last || !type) {
        break;
      }
      const bool went_on = *type == 0   ? stored()
                           : *type == 1 ? fixed()
                           : *type == 2 ? dynamic()
                                        : false;
      if (!went_on || *last == 1) {
        break;
      }
    }
    return std::move(out_);
  }

 private:
  // The byte that reaches the limit is kept, and false then stops the decoding.
  bool put(char c) {
    out_.push_back(c);
    return out_.size() < most_;
  }

  bool stored() {
    bits_.to_byte();
    const std::string_view sizes = bits_.bytes(4);
    if (sizes.size() < 4) {
      return false;
    }
    const auto byte = [&](std::size_t i) { return unsigned{static_cast<unsigned char>(sizes[i])}; };
    const unsigned length = byte(0) | byte(1) << 8;
    // The length is followed by its complement: 5 comes as 05 00 FA FF, and 0x0005 ^ 0xFFFA is
    // 0xFFFF.
    if ((length ^ (byte(2) | byte(3) << 8)) != 0xFFFF) {
      return false;
    }
    const std::string_view data = bits_.bytes(length);
    for (const char c : data) {
      if (!put(c)) {
        return false;
      }
    }
    return data.size() == length;
  }

  bool fixed() {
    std::array<std::uint8_t, 288 + 30> lengths{};
    // Symbols 286 and 287 take part in the code so that the others get their right bits, though
    // codes refuses them.
    for (std::size_t s = 0; s < 288; ++s) {
      lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    }
    for (std::size_t s = 288; s < lengths.size(); ++s) {
      lengths[s] = 5;
    }
    Huffman literals;
    Huffman distances;
    build(literals, lengths.data(), 288);
    build(distances, lengths.data() + 288, 30);
    return codes(literals, distances);
  }

  bool dynamic() {
    const auto literal_count = bits_.take(5);
    const auto distance_count = bits_.take(5);
    const auto code_count = bits_.take(4);
    if (!literal_count || !distance_count || !code_count) {
      return false;
    }
    const std::size_t literals_n = *literal_count + 257;
    const std::size_t distances_n = *distance_count + 1;
    // The 5-bit fields could reach 288 and 32, more than the lengths array has room for.
    if (literals_n > 286 || distances_n > 30) {
      return false;
    }
    std::array<std::uint8_t, 19> code_lengths{};
    for (unsigned i = 0; i < *code_count + 4; ++i) {
      const auto length = bits_.take(3);
      if (!length) {
        return false;
      }
      code_lengths[CODE_LENGTH_ORDER[i]] = static_cast<std::uint8_t>(*length);
    }
    Huffman length_code;
    if (!build(length_code, code_lengths.data(), code_lengths.size())) {
      return false;
    }
    // Both codes' lengths form one sequence, so a repeat may run from the literals into the
    // distances.
    std::array<std::uint8_t, 286 + 30> lengths{};
    for (std::size_t at = 0; at < literals_n + distances_n;) {
      const int symbol = decode(bits_, length_code);
      if (symbol < 0) {
        return false;
      }
      if (symbol < 16) {
        lengths[at++] = static_cast<std::uint8_t>(symbol);
        continue;
      }
      std::uint8_t repeated = 0;
      std::optional<unsigned> extra;
      unsigned times = 0;
      if (symbol == 16) {
        if (at == 0) {
          return false;
        }
        repeated = lengths[at - 1];
        extra = bits_.take(2);
        times = 3;
      } else {
        extra = bits_.take(symbol == 17 ? 3 : 7);
        times = symbol == 17 ? 3 : 11;
      }
      // Keeps a repeat within the announced lengths, and so within the array.
      if (!extra || at + times + *extra > literals_n + distances_n) {
        return false;
      }
      for (unsigned i = 0; i < times + *extra; ++i) {
        lengths[at++] = repeated;
      }
    }
    Huffman literals;
    Huffman distances;
    return build(literals, lengths.data(), literals_n) &&
           build(distances, lengths.data() + literals_n, distances_n) && codes(literals, distances);
  }

  bool codes(const Huffman& literals, const Huffman& distances) {
    for (;;) {
      int symbol = decode(bits_, literals);
      if (symbol < 0) {
        return false;
      }
      if (symbol < 256) {
        if (!put(static_cast<char>(symbol))) {
          return false;
        }
        continue;
      }
      if (symbol == 256) {
        return true;
      }
      symbol -= 257;
      if (symbol >= 29) {
        return false;
      }
      // The order in the stream is fixed: length extra bits, distance code, distance extra bits.
      const auto length_extra = bits_.take(LENGTH_EXTRA[symbol]);
      const int distance_symbol = decode(bits_, distances);
      if (!length_extra || distance_symbol < 0 || distance_symbol >= 30) {
        return false;
      }
      const auto distance_extra = bits_.take(DISTANCE_EXTRA[distance_symbol]);
      if (!distance_extra) {
        return false;
      }
      const std::size_t distance = DISTANCE_BASE[distance_symbol] + *distance_extra;
      // A match cannot reach back before the first byte of output.
      if (distance > out_.size()) {
        return false;
      }
      // Copied byte by byte because a match may overlap its own output: distance 1 and length 5
      // after "a" add five more.
      for (unsigned n = LENGTH_BASE[symbol] + *length_extra; n > 0; --n) {
        if (!put(out_[out_.size() - distance])) {
          return false;
        }
      }
    }
  }

  BitReader bits_;
  std::size_t most_;
  std::string out_;
};

}  // namespace

std::string inflate_prefix(std::string_view deflated, std::size_t most) {
  // put stores before it tests the limit, so a limit of 0 would still yield a byte.
  if (most == 0) {
    return {};
  }
  return Inflater(deflated, most).run();
}

}  // namespace queltrix
