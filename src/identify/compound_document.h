// An Office compound document: one container for many applications. Its
// header locates its directory, and the directory says which application
// wrote it, by the root entry's class id or by the names of its streams.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "identify/header_numbers.h"

namespace queltrix {

inline constexpr std::string_view COMPOUND_SIGNATURE = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// The formats a directory can name, and the extensions their users give.
struct CompoundFormat {
  std::string_view extension;
  std::string_view aliases;
};
inline constexpr CompoundFormat COMPOUND_FORMATS[] = {
    {"DOC", "doc dot"}, {"XLS", "xls xlt"},     {"PPT", "ppt pot pps"}, {"MSI", "msi"},
    {"MSG", "msg"},     {"VSD", "vsd vss vst"}, {"PUB", "pub"},
};

// Where the first directory sector lies and how long it is.
using SectorPlace = FilePlace;

// The first directory sector of a compound document whose header is sane
// (its signature, byte order FE FF, sectors of 512 or 4,096 bytes), where
// that sector lies wholly inside the file; none otherwise.
std::optional<SectorPlace> first_directory_sector(std::span<const char> header,
                                                  std::uint64_t file_size);

// A fragment of a compound document: a sane header whose first directory
// sector lies past the file's end.
bool directory_past_the_end(std::span<const char> header, std::uint64_t file_size);

// The application's extension and what in the directory told it.
struct CompoundApplication {
  std::string_view extension;
  std::string_view says;
};

// What the first directory sector says: a known class id of the root entry,
// else the names of the streams beside it. None where it says nothing, or
// names two applications.
std::optional<CompoundApplication> compound_application(std::span<const char> sector);

// What the first sector after a 512-byte header holds where it is the start
// of a main stream: Word's file information block, or the BOF record of an
// Excel workbook. Other writers put the allocation table there, which says
// nothing.
std::optional<CompoundApplication> main_stream_start(std::span<const char> first_block);

}  // namespace queltrix
