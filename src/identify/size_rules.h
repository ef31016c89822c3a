// Size rules: for a format that declares its own size, one console line that
// compares the declared size with the file's real one. Each table row names
// its rule beside its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace queltrix {

using SizeRule = std::string (*)(std::span<const char> header, std::uint64_t real_size);

std::string bmp_size(std::span<const char> header, std::uint64_t real_size);
// WAV and RMI: one RIFF chunk holds the whole file.
std::string riff_size(std::span<const char> header, std::uint64_t real_size);
// AVI: the first RIFF chunk, which a file past 1 GiB follows with more.
std::string avi_size(std::span<const char> header, std::uint64_t real_size);
std::string aiff_size(std::span<const char> header, std::uint64_t real_size);
// ZIP and the formats in a ZIP: its first member.
std::string zip_size(std::span<const char> header, std::uint64_t real_size);

}  // namespace queltrix
