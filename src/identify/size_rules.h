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
// WAV and RMI: one RIFF chunk holds all of the file.
std::string riff_size(std::span<const char> header, std::uint64_t real_size);
// AVI: the first RIFF chunk, which a file past 1 GiB follows with more.
std::string avi_size(std::span<const char> header, std::uint64_t real_size);
std::string aiff_size(std::span<const char> header, std::uint64_t real_size);
// ZIP and the formats in a ZIP: its first member.
std::string zip_size(std::span<const char> header, std::uint64_t real_size);
// A tar's first member: its header block and its data in full blocks.
std::string tar_size(std::span<const char> header, std::uint64_t real_size);
// Formats whose header declares the size of all of the file.
std::string emf_size(std::span<const char> header, std::uint64_t real_size);
std::string icc_size(std::span<const char> header, std::uint64_t real_size);
std::string eot_size(std::span<const char> header, std::uint64_t real_size);
std::string pfm_size(std::span<const char> header, std::uint64_t real_size);
// DjVu: one FORM chunk after AT&T holds all of the file.
std::string djvu_size(std::span<const char> header, std::uint64_t real_size);
// A DER certificate or PKCS#12 store: one sequence of a two-byte length.
std::string der_size(std::span<const char> header, std::uint64_t real_size);
// A dBASE table: its header and its records, and perhaps an end mark.
std::string dbase_size(std::span<const char> header, std::uint64_t real_size);

}  // namespace queltrix
