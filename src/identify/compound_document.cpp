#include "identify/compound_document.h"

#include <string>

#include "identify/header_numbers.h"

namespace queltrix {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t ENTRY_SIZE = 128;
constexpr std::uint32_t LAST_REGULAR_SECTOR = 0xFFFFFFF9;
constexpr unsigned char STORAGE = 1;
constexpr unsigned char STREAM = 2;
constexpr unsigned char ROOT = 5;

// Class ids as the root entry stores them (the first three fields little-
// endian). An empty extension is an application known to write something
// else: the installer's patches and transforms are not MSI files.
struct ClassId {
  std::string_view bytes;
  std::string_view extension;
  std::string_view says;
};
constexpr ClassId CLASS_IDS[] = {
    {"\x06\x09\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv, "DOC", "root class id: Word's"},
    {"\x00\x09\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv, "DOC", "root class id: Word 6's"},
    {"\x20\x08\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv, "XLS", "root class id: Excel's"},
    {"\x10\x08\x02\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv, "XLS", "root class id: Excel 5's"},
    {"\x10\x8D\x81\x64\x9B\x4F\xCF\x11\x86\xEA\x00\xAA\x00\xB9\x29\xE8"sv, "PPT",
     "root class id: PowerPoint's"},
    {"\x84\x10\x0C\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv, "MSI", "root class id: an installer's"},
    {"\x82\x10\x0C\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv, "", ""},  // a transform
    {"\x86\x10\x0C\0\0\0\0\0\xC0\0\0\0\0\0\0\x46"sv, "", ""},  // a patch
};

// Stream and storage names that only one application writes.
struct StreamName {
  std::u16string_view name;
  bool prefix;  // the name starts so
  std::string_view extension;
  std::string_view says;
};
constexpr StreamName STREAM_NAMES[] = {
    {u"WordDocument", false, "DOC", "directory: WordDocument"},
    {u"Workbook", false, "XLS", "directory: Workbook"},
    {u"Book", false, "XLS", "directory: Book"},
    {u"PowerPoint Document", false, "PPT", "directory: PowerPoint Document"},
    {u"VisioDocument", false, "VSD", "directory: VisioDocument"},
    {u"Quill", false, "PUB", "directory: Quill"},
    {u"__substg1.0_", true, "MSG", "directory: a message's properties"},
    {u"__properties_version1.0", false, "MSG", "directory: a message's properties"},
    // The installer's table streams: names encoded from U+3800 on, a table's
    // marked by U+4840 first.
    {u"\u4840", true, "MSI", "directory: an installer's tables"},
};

std::u16string_view name_of(std::span<const char> entry, std::u16string& into) {
  const std::size_t length = little_endian(entry, 65, 2);  // bytes, with the closing NUL
  into.clear();
  if (length < 4 || length > 64 || length % 2 != 0) {
    return into;
  }
  for (std::size_t at = 0; at + 2 < length; at += 2) {
    into.push_back(static_cast<char16_t>(little_endian(entry, at + 1, 2)));
  }
  return into;
}

const StreamName* known_name(std::u16string_view name) {
  for (const StreamName& known : STREAM_NAMES) {
    if (known.prefix ? name.starts_with(known.name) : name == known.name) {
      return &known;
    }
  }
  return nullptr;
}

}  // namespace

namespace {

// A sane header's first directory sector, wherever it lies.
std::optional<SectorPlace> directory_sector_named(std::span<const char> header) {
  const std::string_view text = text_of(header);
  if (header.size() < 80 || !text.starts_with(COMPOUND_SIGNATURE) ||
      text.substr(28, 2) != "\xFE\xFF"sv) {
    return std::nullopt;
  }
  const std::uint32_t shift = little_endian(header, 31, 2);
  const std::uint32_t sector = little_endian(header, 49, 4);
  if ((shift != 9 && shift != 12) || sector > LAST_REGULAR_SECTOR) {
    return std::nullopt;
  }
  // Sector 0 follows the header, which takes one sector's room.
  return SectorPlace{(std::uint64_t{sector} + 1) << shift, std::size_t{1} << shift};
}

}  // namespace

std::optional<SectorPlace> first_directory_sector(std::span<const char> header,
                                                  std::uint64_t file_size) {
  const auto place = directory_sector_named(header);
  if (!place || place->offset + place->length > file_size) {
    return std::nullopt;
  }
  return place;
}

bool directory_past_the_end(std::span<const char> header, std::uint64_t file_size) {
  const auto place = directory_sector_named(header);
  return place && place->offset + place->length > file_size;
}

std::optional<CompoundApplication> main_stream_start(std::span<const char> first_block) {
  constexpr std::size_t SECTOR_0 = 513;  // as a position from 1
  const auto place = directory_sector_named(first_block);
  if (!place || place->length != 512 || first_block.size() < SECTOR_0 + 7) {
    return std::nullopt;
  }
  const std::uint32_t identifier = little_endian(first_block, SECTOR_0, 2);
  const std::uint32_t fib_version = little_endian(first_block, SECTOR_0 + 2, 2);
  if ((identifier == 0xA5EC && fib_version >= 0xC1 && fib_version <= 0x112) ||
      (identifier == 0xA5DC && fib_version >= 0x65 && fib_version <= 0x68)) {
    return CompoundApplication{"DOC", "sector 0: Word's main stream"};
  }
  // BOF, 16 bytes of BIFF8 or 8 of BIFF5, for the workbook's globals.
  const std::string_view bof = text_of(first_block).substr(SECTOR_0 - 1, 8);
  if (bof == "\x09\x08\x10\x00\x00\x06\x05\x00"sv || bof == "\x09\x08\x08\x00\x00\x05\x05\x00"sv) {
    return CompoundApplication{"XLS", "sector 0: an Excel workbook"};
  }
  return std::nullopt;
}

std::optional<CompoundApplication> compound_application(std::span<const char> sector) {
  if (sector.size() < ENTRY_SIZE || static_cast<unsigned char>(sector[66]) != ROOT) {
    return std::nullopt;
  }
  const std::string_view class_id(sector.data() + 80, 16);
  for (const ClassId& known : CLASS_IDS) {
    if (class_id == known.bytes) {
      if (known.extension.empty()) {
        return std::nullopt;
      }
      return CompoundApplication{known.extension, known.says};
    }
  }
  // An unknown class id or none: the streams' names decide, where they all
  // name one application.
  const StreamName* found = nullptr;
  std::u16string name;
  for (std::size_t at = ENTRY_SIZE; at + ENTRY_SIZE <= sector.size(); at += ENTRY_SIZE) {
    const std::span<const char> entry = sector.subspan(at, ENTRY_SIZE);
    const auto type = static_cast<unsigned char>(entry[66]);
    if (type != STORAGE && type != STREAM) {
      continue;
    }
    const StreamName* known = known_name(name_of(entry, name));
    if (known == nullptr) {
      continue;
    }
    if (found != nullptr && found->extension != known->extension) {
      return std::nullopt;
    }
    if (found == nullptr) {
      found = known;
    }
  }
  if (found == nullptr) {
    return std::nullopt;
  }
  return CompoundApplication{found->extension, found->says};
}

}  // namespace queltrix
