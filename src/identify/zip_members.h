// A ZIP told by its members: the names in the local headers of its first
// block, and for a whole file every name its central directory lists, with
// what the members that were read hold (a mimetype, the content types of an
// Open Packaging package).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "identify/header_numbers.h"

namespace queltrix {

// The formats only the members tell, and the extensions their users give.
// The OpenDocument formats, EPUB and JAR are rows of the refinements.
struct PackageFormat {
  std::string_view extension;
  std::string_view aliases;
};
inline constexpr PackageFormat ZIP_PACKAGE_FORMATS[] = {
    {"OTT", "ott"},   {"OTS", "ots"},     {"OTP", "otp"},   {"OTG", "otg"},   {"ODF", "odf"},
    {"ODC", "odc"},   {"ODB", "odb"},     {"ODM", "odm"},   {"ODI", "odi"},   {"OTH", "oth"},
    {"DOCX", "docx"}, {"DOTX", "dotx"},   {"DOCM", "docm"}, {"DOTM", "dotm"}, {"XLSX", "xlsx"},
    {"XLTX", "xltx"}, {"XLSM", "xlsm"},   {"XLTM", "xltm"}, {"XLSB", "xlsb"}, {"PPTX", "pptx"},
    {"POTX", "potx"}, {"PPSX", "ppsx"},   {"PPTM", "pptm"}, {"POTM", "potm"}, {"PPSM", "ppsm"},
    {"XPS", "xps"},   {"3MF", "3mf"},     {"APK", "apk"},   {"XPI", "xpi"},   {"WHL", "whl"},
    {"KMZ", "kmz"},   {"NUPKG", "nupkg"}, {"VSIX", "vsix"},
};

// The longest central directory read on its own, where it does not lie in
// the file's last block: a longer one gives no listing.
inline constexpr std::size_t CENTRAL_DIRECTORY_LIMIT = 16384;

// Whether the members' listing is worth a read: a ZIP's local header at the
// file's start, a file longer than its first block, and a first member that
// is not a stored mimetype (which says all there is).
bool listing_wanted(std::span<const char> first_block, std::uint64_t file_size);

// Where the end record that closes the file's last bytes puts the central
// directory; none where no end record closes them or its numbers do not fit
// the file (several disks, ZIP64, data before the archive).
std::optional<FilePlace> central_directory_place(std::span<const char> last_bytes,
                                                 std::uint64_t last_offset,
                                                 std::uint64_t file_size);

// What was read of a ZIP: its first block, its last bytes where they were
// read (a whole first block is its last too), and its central directory.
struct ZipReads {
  std::span<const char> first_block;
  std::span<const char> last_bytes;
  std::uint64_t last_offset = 0;
  std::span<const char> central_directory;
  std::uint64_t file_size = 0;
};

// The format the members tell and what told it.
struct Package {
  std::string_view extension;
  std::string_view says;
};

// What the members say, where they say one format only. A format whose
// extension needs more than three letters is named only under whole names;
// without them the ZIP stays ZIP.
std::optional<Package> zip_package(const ZipReads& reads, bool long_extensions);

}  // namespace queltrix
