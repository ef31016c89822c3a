// Starts of files built byte by byte, for the tests of identification: each
// says what it holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "identify/compound_document.h"

namespace queltrix::testing {

using namespace std::string_literals;

// A ZIP's first local header with a stored member of this name and data.
inline std::string zip_member(const std::string& name, const std::string& data, char method = 0) {
  std::string h = "PK\x03\x04\x0A\x00\x00\x00"s + method + "\x00"s + std::string(20, '\0');
  h[26] = static_cast<char>(name.size());
  return h + name + data;
}

// A whole ZIP of stored members, with its central directory and end record.
inline std::string zip_archive(const std::vector<std::pair<std::string, std::string>>& members) {
  const auto put = [](std::string& bytes, std::size_t at, std::size_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) {
      bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  };
  std::string local;
  std::string directory;
  for (const auto& [name, data] : members) {
    std::string header = zip_member(name, "");
    put(header, 18, data.size(), 4);
    put(header, 22, data.size(), 4);
    std::string entry = "PK\x01\x02"s + std::string(42, '\0');
    put(entry, 20, data.size(), 4);
    put(entry, 24, data.size(), 4);
    put(entry, 28, name.size(), 2);
    put(entry, 42, local.size(), 4);
    local += header + data;
    directory += entry + name;
  }
  std::string end = "PK\x05\x06"s + std::string(18, '\0');
  put(end, 8, members.size(), 2);
  put(end, 10, members.size(), 2);
  put(end, 12, directory.size(), 4);
  put(end, 16, local.size(), 4);
  return local + directory + end;
}

// A disc image's system area of zeros and its first volume descriptor.
inline std::string disc_image(const std::string& descriptor_start) {
  std::string image(32768, '\0');
  image += descriptor_start;
  image.resize(32768 + 2048, '\0');
  return image;
}

// The first member a jar tool writes: META-INF/ with its extra field FE CA.
inline std::string jar_first_member() {
  std::string h = zip_member("META-INF/", "\xFE\xCA\x00\x00"s);
  h[28] = 4;  // the extra field's length
  return h + "PK\x03\x04";
}

// An Ogg page whose first packet starts with these bytes.
inline std::string ogg_page(const std::string& packet) {
  return "OggS\0\x02"s + std::string(20, '\0') + "\x01"s + static_cast<char>(packet.size()) +
         packet;
}

// A dBASE table's header with one field, of this version.
inline std::string dbase_header(char version) {
  const unsigned size = version == '\x30' ? 296 + 32 : 32 + 32 + 1;
  std::string h = std::string(1, version) + "\x7C\x05\x11\x02\0\0\0"s +
                  static_cast<char>(size & 0xFF) + static_cast<char>(size >> 8) + "\x10\0"s +
                  std::string(20, '\0');
  return h + "NAME\0\0\0\0\0\0\0C"s + std::string(20, '\0');
}

// A tar's first header for a member of this name, its checksum as tar adds it.
inline std::string tar_first_header(const std::string& name, const std::string& magic) {
  std::string h = name + std::string(100 - name.size(), '\0') + "0000644\0"s + "0001750\0"s +
                  "0001750\0"s + "00000000005\0"s + "14712345670\0"s + std::string(8, ' ') + "0" +
                  std::string(100, '\0') + magic;
  h.resize(512, '\0');
  unsigned sum = 0;
  for (const char c : h) {
    sum += static_cast<unsigned char>(c);
  }
  char field[8];
  std::snprintf(field, sizeof field, "%06o", sum);
  h.replace(148, 7, std::string(field, 6) + '\0');
  return h + "hello" + std::string(507, '\0');
}

// ASCII as UTF-16, low byte first.
inline std::string utf16_low_first(const std::string& ascii) {
  std::string units;
  for (const char c : ascii) {
    units += c;
    units += '\0';
  }
  return units;
}

// A Windows program whose PE header at 128 has these flags.
inline std::string pe_program(std::uint16_t flags) {
  std::string h = "MZ\x90\0"s + std::string(56, '\0') + "\x80\0\0\0"s + std::string(64, '\0');
  h += "PE\0\0\x4C\x01\x03\0"s + std::string(12, '\0') + "\xE0\0"s;
  h += static_cast<char>(flags & 0xFF);
  h += static_cast<char>(flags >> 8);
  return h + std::string(200, '\0');
}

struct DirectoryEntry {
  std::u16string name;
  char type;  // 1 a storage, 2 a stream, 5 the root
  std::string class_id = std::string(16, '\0');
};

// A compound document of 512-byte sectors whose first directory sector,
// sector 0, holds the root entry and these entries.
inline std::string compound_document(const std::string& root_class_id,
                                     const std::vector<DirectoryEntry>& entries) {
  std::string header =
      std::string(COMPOUND_SIGNATURE) + std::string(16, '\0') + "\x3E\0\x03\0\xFE\xFF\x09\0\x06\0"s;
  header.resize(512, '\0');  // first directory sector 0 at 49-52
  std::string sector;
  std::vector<DirectoryEntry> all = {{u"Root Entry", 5, root_class_id}};
  all.insert(all.end(), entries.begin(), entries.end());
  for (const DirectoryEntry& entry : all) {
    std::string bytes(128, '\0');
    for (std::size_t i = 0; i < entry.name.size(); ++i) {
      bytes[2 * i] = static_cast<char>(entry.name[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(entry.name[i] >> 8);
    }
    bytes[64] = static_cast<char>(2 * (entry.name.size() + 1));
    bytes[66] = entry.type;
    bytes.replace(80, 16, entry.class_id);
    sector += bytes;
  }
  sector.resize(512, '\0');
  return header + sector;
}

inline std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
          static_cast<char>(v >> 24)};
}

inline std::string zip_header(std::uint16_t flags, std::uint32_t compressed, std::uint16_t name,
                              std::uint16_t extra) {
  std::string h = "PK\x03\x04\x14\x00"s;
  h += {static_cast<char>(flags), static_cast<char>(flags >> 8)};
  h += std::string(10, '\0');
  h += le32(compressed) + le32(compressed);
  h += {static_cast<char>(name), static_cast<char>(name >> 8), static_cast<char>(extra),
        static_cast<char>(extra >> 8)};
  return h;
}

}  // namespace queltrix::testing
