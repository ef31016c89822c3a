#include "identify/program_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace queltrix::program_rules {

using namespace std::string_view_literals;

namespace {

// A number of 1 to 8 bytes at a position from 1, in the byte order given;
// none where the bytes handed over end before it.
std::optional<std::uint64_t> number_at(std::span<const char> block, std::uint64_t position,
                                       std::size_t width, bool little) {
  if (position == 0 || position - 1 + width > block.size()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t at = little ? width - 1 - i : i;
    value = value << 8 | static_cast<unsigned char>(block[position - 1 + at]);
  }
  return value;
}

// ---- ELF ----------------------------------------------------------------

enum ElfType : std::uint16_t { relocatable = 1, executable = 2, shared = 3, core = 4 };
enum SegmentType : std::uint32_t { load = 1, dynamic = 2, interpreter = 3 };
constexpr std::uint32_t WRITABLE = 2;

// The ELF header's fields this table reads, where they are sane: the magic,
// a class and byte order of ELF's, ident version 1, e_version 1 and a
// header size that fits the class.
struct ElfHeader {
  bool wide = false;  // 64-bit
  bool little = false;
  std::uint16_t type = 0;
  std::uint64_t entry = 0;
  std::uint64_t program_headers = 0;  // offset from 0
  std::uint16_t entry_size = 0;
  std::uint16_t entries = 0;
};

std::optional<ElfHeader> elf_header(std::span<const char> block) {
  const std::string_view text = text_of(block);
  if (!text.starts_with("\x7F"
                        "ELF"sv) ||
      (block[4] != 1 && block[4] != 2) || (block[5] != 1 && block[5] != 2) || block[6] != 1) {
    return std::nullopt;
  }
  ElfHeader header;
  header.wide = block[4] == 2;
  header.little = block[5] == 1;
  const auto field = [&](std::size_t narrow_at, std::size_t wide_at, std::size_t narrow_width,
                         std::size_t wide_width) {
    return number_at(block, header.wide ? wide_at : narrow_at,
                     header.wide ? wide_width : narrow_width, header.little)
        .value_or(0);
  };
  header.type = static_cast<std::uint16_t>(field(17, 17, 2, 2));
  const std::uint64_t version = field(21, 21, 4, 4);
  const std::uint64_t header_size = field(41, 53, 2, 2);
  header.entry = field(25, 25, 4, 8);
  header.program_headers = field(29, 33, 4, 8);
  header.entry_size = static_cast<std::uint16_t>(field(43, 55, 2, 2));
  header.entries = static_cast<std::uint16_t>(field(45, 57, 2, 2));
  if (version != 1 || header_size != (header.wide ? 64u : 52u)) {
    return std::nullopt;
  }
  return header;
}

// The header's span: the magic through e_type.
constexpr Span ELF_TYPE_SPAN = {1, 18};

// One program header's fields.
struct Segment {
  std::uint32_t type = 0;
  std::uint32_t flags = 0;
  std::uint64_t offset = 0;
  std::uint64_t file_size = 0;
  std::uint64_t memory_size = 0;
};

// The program headers where all of them lie in the bytes handed over, of
// the size the class gives them, at least one.
std::optional<std::span<const char>> program_headers(std::span<const char> block,
                                                     const ElfHeader& header) {
  const std::uint64_t size = header.wide ? 56 : 32;
  const std::uint64_t end = header.program_headers + size * header.entries;
  if (header.entry_size != size || header.entries == 0 || header.program_headers < size ||
      end > block.size()) {
    return std::nullopt;
  }
  return block.subspan(header.program_headers, size * header.entries);
}

Segment segment(std::span<const char> headers, std::size_t index, const ElfHeader& header) {
  const std::size_t size = header.wide ? 56 : 32;
  const std::span<const char> at = headers.subspan(index * size, size);
  const auto field = [&](std::size_t narrow_at, std::size_t wide_at, std::size_t wide_width) {
    return number_at(at, header.wide ? wide_at : narrow_at, header.wide ? wide_width : 4,
                     header.little)
        .value_or(0);
  };
  return {.type = static_cast<std::uint32_t>(field(1, 1, 4)),
          .flags = static_cast<std::uint32_t>(field(25, 5, 4)),
          .offset = field(5, 9, 8),
          .file_size = field(17, 33, 8),
          .memory_size = field(21, 41, 8)};
}

// Whether the program headers describe a file that can be loaded: its
// segments that are not written to are held whole in the file and its
// dynamic segment has bytes. A copy that keeps only the debugging sections
// keeps the program headers with no bytes behind them, which only the
// section headers at the file's end can show.
bool loadable(std::span<const char> headers, const ElfHeader& header) {
  bool dynamic_held = false;
  bool any_load = false;
  for (std::size_t i = 0; i < header.entries; ++i) {
    const Segment s = segment(headers, i, header);
    if (s.type == SegmentType::load) {
      any_load = true;
      if ((s.flags & WRITABLE) == 0 && s.file_size != s.memory_size) {
        return false;
      }
    }
    if (s.type == SegmentType::dynamic) {
      dynamic_held = s.file_size > 0;
    }
  }
  return any_load && dynamic_held;
}

bool has_interpreter(std::span<const char> headers, const ElfHeader& header) {
  for (std::size_t i = 0; i < header.entries; ++i) {
    if (segment(headers, i, header).type == SegmentType::interpreter) {
      return true;
    }
  }
  return false;
}

Span elf_of_type(std::span<const char> block, std::uint16_t wanted) {
  const auto header = elf_header(block);
  return header && header->type == wanted ? ELF_TYPE_SPAN : Span{};
}

// ---- ar -------------------------------------------------------------------

// A field of decimal (or octal) digits, left-aligned and filled with blanks;
// blank altogether where blanks are allowed.
bool number_field(std::string_view field, bool blank_allowed, char highest_digit) {
  const std::size_t digits = std::min(field.find(' '), field.size());
  const bool all_digits = std::all_of(field.begin(), field.begin() + static_cast<long>(digits),
                                      [&](char c) { return c >= '0' && c <= highest_digit; });
  const bool blanks_after = field.find_first_not_of(' ', digits) == std::string_view::npos;
  return all_digits && blanks_after && (digits > 0 || blank_allowed);
}

// ---- Mach-O ---------------------------------------------------------------

enum MachType : std::uint32_t { object = 1, dynamic_library = 6 };
constexpr std::uint32_t ABI64 = 0x01000000;

// The header and its first load command, where they are sane: a magic of
// either width and byte order, a known processor whose width fits the
// header's, load commands that fit their total size, and a first command of
// a size the width aligns.
std::optional<std::uint32_t> macho_type(std::span<const char> block) {
  const std::string_view magic = text_of(block).substr(0, 4);
  const bool wide = magic == "\xFE\xED\xFA\xCF"sv || magic == "\xCF\xFA\xED\xFE"sv;
  const bool narrow = magic == "\xFE\xED\xFA\xCE"sv || magic == "\xCE\xFA\xED\xFE"sv;
  if (!wide && !narrow) {
    return std::nullopt;
  }
  const bool little = static_cast<unsigned char>(block[0]) != 0xFE;
  const auto word = [&](std::size_t position) {
    return number_at(block, position, 4, little).value_or(0);
  };
  const std::uint64_t processor = word(5);
  static constexpr std::uint64_t PROCESSORS[] = {
      7, 12, 18, 7 | ABI64, 12 | ABI64, 18 | ABI64, 12 | 2 * ABI64};
  const bool known =
      std::find(std::begin(PROCESSORS), std::end(PROCESSORS), processor) != std::end(PROCESSORS);
  const std::uint64_t commands = word(17);
  const std::uint64_t commands_size = word(21);
  const std::size_t first = wide ? 33 : 29;
  const std::uint64_t first_size = word(first + 4);
  const std::uint64_t align = wide ? 8 : 4;
  if (!known || ((processor & ABI64) != 0) != wide || commands == 0 ||
      commands_size < 8 * commands || commands_size > 0x1000000 || word(first) == 0 ||
      first_size < 8 || first_size % align != 0 || first_size > commands_size) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(word(13));
}

Span macho_of_type(std::span<const char> block, std::uint32_t wanted) {
  const auto type = macho_type(block);
  return type && *type == wanted ? Span{1, 16} : Span{};
}

}  // namespace

Span elf_object(std::span<const char> block) {
  return elf_of_type(block, ElfType::relocatable);
}

Span elf_core(std::span<const char> block) {
  return elf_of_type(block, ElfType::core);
}

Span elf_library(std::span<const char> block) {
  const auto header = elf_header(block);
  if (!header || header->type != ElfType::shared) {
    return {};
  }
  const auto headers = program_headers(block, *header);
  if (header->entry != 0 || !headers || has_interpreter(*headers, *header) ||
      !loadable(*headers, *header)) {
    return {};
  }
  const std::uint64_t end = header->program_headers + headers->size();
  return {ELF_TYPE_SPAN.first, static_cast<std::size_t>(end)};
}

// An executable, or a shared object the block does not show as a library:
// one with an interpreter or an entry point (a position-independent
// executable, static or not, or a library that runs as a program too), a
// copy that keeps only debugging sections, or program headers past the
// bytes read. The table tries the library row first.
Span elf_program(std::span<const char> block) {
  const auto header = elf_header(block);
  return header && (header->type == ElfType::executable || header->type == ElfType::shared)
             ? ELF_TYPE_SPAN
             : Span{};
}

Span ar_member(std::span<const char> block) {
  const std::string_view text = text_of(block);
  constexpr std::size_t AT = 8;  // the first member's header follows the magic
  if (text.size() < AT + 60 || text.substr(AT + 58, 2) != "`\n") {
    return {};
  }
  const std::string_view name = text.substr(AT, 16);
  const bool printable_name =
      name[0] != ' ' && std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
      });
  const bool fields = number_field(text.substr(AT + 16, 12), true, '9') &&
                      number_field(text.substr(AT + 28, 6), true, '9') &&
                      number_field(text.substr(AT + 34, 6), true, '9') &&
                      number_field(text.substr(AT + 40, 8), true, '7') &&
                      number_field(text.substr(AT + 48, 10), false, '9');
  return printable_name && fields ? Span{1, AT + 60} : Span{};
}

Span macho_object(std::span<const char> block) {
  return macho_of_type(block, MachType::object);
}

Span macho_library(std::span<const char> block) {
  return macho_of_type(block, MachType::dynamic_library);
}

Span java_class(std::span<const char> block) {
  constexpr std::uint32_t FIRST_MAJOR = 45;  // Java 1.0
  constexpr std::uint32_t LAST_MAJOR = 80;
  const std::uint32_t major = big_endian(block, 7, 2);
  const std::uint32_t pool_count = big_endian(block, 9, 2);
  static constexpr unsigned char TAGS[] = {1,  3,  4,  5,  6,  7,  8,  9, 10,
                                           11, 12, 15, 16, 17, 18, 19, 20};
  const auto tag = static_cast<unsigned char>(block[10]);
  const bool known_tag = std::find(std::begin(TAGS), std::end(TAGS), tag) != std::end(TAGS);
  return major >= FIRST_MAJOR && major <= LAST_MAJOR && pool_count >= 2 && known_tag ? Span{1, 11}
                                                                                     : Span{};
}

}  // namespace queltrix::program_rules
