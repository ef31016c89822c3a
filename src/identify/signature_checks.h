// Under the extended table each of the eight's verdicts is checked by the
// format's own header: two to four bytes alone also open text and data files
// (BMW service notes, a GIFT list, an MZ-80 listing). Without the extended
// table nothing here is asked.
#pragma once

#include <cstdint>
#include <span>

namespace queltrix {

// The header is the record or the first block that starts with it; the file
// size is 0 where it is not known (a file read as a stream).
using SignatureCheck = bool (*)(std::span<const char> header, std::uint64_t file_size);

bool zip_record_type(std::span<const char> header, std::uint64_t file_size);
bool gif_version(std::span<const char> header, std::uint64_t file_size);
bool jpeg_start(std::span<const char> header, std::uint64_t file_size);
bool mz_header(std::span<const char> header, std::uint64_t file_size);
bool riff_start(std::span<const char> header, std::uint64_t file_size);
bool bmp_header(std::span<const char> header, std::uint64_t file_size);
bool midi_header_length(std::span<const char> header, std::uint64_t file_size);

}  // namespace queltrix
