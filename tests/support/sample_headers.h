// Starts of files built byte by byte, for the tests of identification: each
// says what it holds.
#pragma once

#include <algorithm>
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

inline std::string le16(std::uint16_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8)};
}

inline std::string le64(std::uint64_t v) {
  return le32(static_cast<std::uint32_t>(v)) + le32(static_cast<std::uint32_t>(v >> 32));
}

inline std::string be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// One program header of a 64-bit ELF file.
struct ElfSegment {
  std::uint32_t type;
  std::uint32_t flags;
  std::uint64_t file_size;
  std::uint64_t memory_size;
};
constexpr std::uint32_t PT_LOAD = 1, PT_DYNAMIC = 2, PT_INTERP = 3;
constexpr std::uint32_t READ_EXECUTE = 5, READ_WRITE = 6;

// A 64-bit little-endian ELF file of this type and entry point, its program
// headers right after its header, padded to 512 bytes.
inline std::string elf64(std::uint16_t type, std::uint64_t entry,
                         const std::vector<ElfSegment>& segments) {
  std::string f =
      "\x7F"
      "ELF\x02\x01\x01"s +
      std::string(9, '\0');
  f += le16(type) + le16(0x3E) + le32(1) + le64(entry) + le64(segments.empty() ? 0 : 64) + le64(0) +
       le32(0) + le16(64) + le16(56) + le16(static_cast<std::uint16_t>(segments.size())) +
       le16(64) + le16(0) + le16(0);
  for (const ElfSegment& s : segments) {
    f += le32(s.type) + le32(s.flags) + le64(0) + le64(0) + le64(0) + le64(s.file_size) +
         le64(s.memory_size) + le64(0x1000);
  }
  f.resize(std::max<std::size_t>(f.size(), 512), '\0');
  return f;
}

// A shared library's program headers: code, data with its zeroed part, and
// the dynamic segment.
inline std::vector<ElfSegment> library_segments() {
  return {{PT_LOAD, READ_EXECUTE, 0x1000, 0x1000},
          {PT_LOAD, READ_WRITE, 0x200, 0x300},
          {PT_DYNAMIC, READ_WRITE, 0x150, 0x150}};
}

// An ar archive's first member header: this name, a size, the end mark.
inline std::string ar_first_member(const std::string& magic, const std::string& name,
                                   const std::string& size, const std::string& end = "`\n") {
  const auto field = [](const std::string& text, std::size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
  };
  return magic + field(name, 16) + field("0", 12) + field("0", 6) + field("0", 6) +
         field("644", 8) + field(size, 10) + end + std::string(40, '\x01');
}

// A Mach-O header of either width and byte order, with one load command.
inline std::string macho_header(bool wide, bool little, std::uint32_t cpu, std::uint32_t type) {
  const auto word = [&](std::uint32_t v) { return little ? le32(v) : be32(v); };
  const std::uint32_t magic = wide ? 0xFEEDFACF : 0xFEEDFACE;
  const std::uint32_t command_size = wide ? 72 : 56;
  std::string h = word(magic) + word(cpu) + word(3) + word(type) + word(1) + word(command_size) +
                  word(0) + (wide ? word(0) : "");
  h += word(wide ? 0x19 : 0x01) + word(command_size);
  h.resize(h.size() + command_size - 8, '\0');
  return h;
}

// An ADTS frame of AAC: this sampling rate index and length, two channels.
inline std::string adts_frame(unsigned rate_index, std::size_t length) {
  std::string f = "\xFF\xF1"s;
  f += static_cast<char>(0x40 | rate_index << 2);
  f += static_cast<char>(0x80 | (length >> 11 & 0x03));
  f += static_cast<char>(length >> 3);
  f += static_cast<char>((length & 0x07) << 5 | 0x1F);
  f += '\xFC';
  f.resize(length, '\x21');
  return f;
}

// An AC-3 frame at 48 kHz and 64 kbit/s (256 bytes) of this stream id.
inline std::string ac3_frame(unsigned stream_id) {
  std::string f = "\x0B\x77\x12\x34"s;
  f += '\x08';
  f += static_cast<char>(stream_id << 3);
  f.resize(256, '\x55');
  return f;
}

// Transport packets of this size, each after a lead (a time code), their
// header 47 40 00 10 then stuffing.
inline std::string transport_packets(std::size_t lead, std::size_t size, std::size_t count) {
  std::string stream;
  for (std::size_t i = 0; i < count; ++i) {
    std::string packet = std::string(lead, '\0') + "\x47\x40\x00\x10"s;
    packet.resize(size, '\xFF');
    stream += packet;
  }
  return stream;
}

// A DV frame's first DIF blocks: header, two subcode blocks, three video
// auxiliary blocks, with these ids.
inline std::string dv_first_blocks(const std::vector<std::string>& ids) {
  std::string blocks;
  for (const std::string& id : ids) {
    std::string dif = id;
    dif.resize(80, '\xFF');
    blocks += dif;
  }
  return blocks;
}
inline const std::vector<std::string> DV_IDS = {"\x1F\x07\x00\xBF"s, "\x3F\x07\x00"s,
                                                "\x3F\x07\x01"s,     "\x56\x07\x00"s,
                                                "\x56\x07\x01"s,     "\x56\x07\x02"s};

}  // namespace queltrix::testing
