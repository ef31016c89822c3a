/*
 * Works out which specific format a ZIP holds from bytes already read, and does no reading of its
 * own. Two functions serve the time before ZipReads is filled: one says whether a member listing
 * is worth fetching, the other turns the file's last bytes into the central directory's place.
 * With the reads in hand, zip_package lists the members, then tries a stored mimetype, the content
 * types, telling names and Java's manifest, and the first answer stands. Member names are views
 * into the buffers of ZipReads, so those must outlive the call; the answer's texts are literals
 * and may be kept.
 */
#include "identify/zip_members.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "identify/binary_rules.h"
#include "identify/inflate.h"
#include "run/data_area.h"

namespace queltrix {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view LOCAL_HEADER = "PK\x03\x04";
constexpr std::string_view DIRECTORY_ENTRY = "PK\x01\x02";
constexpr std::string_view DIRECTORY_END = "PK\x05\x06";
// The fixed parts alone: names, extra fields and comments of varying length follow them. A record
// must have this many bytes left before its numbers are read.
constexpr std::size_t LOCAL_HEADER_SIZE = 30;
constexpr std::size_t DIRECTORY_ENTRY_SIZE = 46;
constexpr std::size_t DIRECTORY_END_SIZE = 22;
constexpr std::uint16_t STORED = 0;
constexpr std::uint16_t DEFLATED = 8;
// Bit 3 of a local header's flags: the writer did not know the sizes yet, so they come behind the
// data and the header's own may be zero.
constexpr std::uint16_t SIZES_AFTER_THE_DATA = 0x08;
// How much of a member is decoded: an Open Packaging package's content
// types and relationships are far shorter.
constexpr std::size_t MOST_DECODED = 65536;

std::uint32_t number_at(std::string_view bytes, std::size_t offset, std::size_t width) {
  // Offsets here count from 0, as the ZIP layout does, while little_endian takes positions counted
  // from 1.
  return little_endian(std::span(bytes.data(), bytes.size()), offset + 1, width);
}

struct Member {
  // A view into the first block or the central directory, not a copy.
  std::string_view name;
  std::uint16_t method = 0;
  std::uint32_t compressed = 0;
  // Counted from the file's start, whichever list the member came from, so data_read can look for
  // it in either buffer.
  std::uint64_t header_offset = 0;
};

// The members whose local headers lie in the first block, in order, up to
// one whose size follows its data.
std::vector<Member> members_in_first_block(std::string_view block) {
  std::vector<Member> members;
  // The place is 64 bits wide, so two 16-bit lengths and a 32-bit size cannot wrap it. A member
  // reaching past the block ends the walk.
  for (std::uint64_t at = 0; at + LOCAL_HEADER_SIZE <= block.size();) {
    const std::string_view header = block.substr(at);
    // The central directory's entries begin with another signature, so the walk also stops where
    // the members end.
    if (!header.starts_with(LOCAL_HEADER)) {
      break;
    }
    const std::size_t name_length = number_at(header, 26, 2);
    const std::size_t extra_length = number_at(header, 28, 2);
    // A name cut by the block's end would be a wrong name, so the member is left out. Cut data
    // does no harm, as only the header is needed here.
    if (LOCAL_HEADER_SIZE + name_length > header.size()) {
      break;
    }
    const Member member{header.substr(LOCAL_HEADER_SIZE, name_length),
                        static_cast<std::uint16_t>(number_at(header, 8, 2)),
                        number_at(header, 18, 4), at};
    members.push_back(member);
    // The member itself is kept, since its name is known, but without a size the next header
    // cannot be found. A size given despite the flag is used.
    if ((number_at(header, 6, 2) & SIZES_AFTER_THE_DATA) != 0 && member.compressed == 0) {
      break;
    }
    // With a name of 8, no extra field and 39 bytes of data, a header at 0 puts the next at 30 + 8
    // + 0 + 39 = 77.
    at += LOCAL_HEADER_SIZE + name_length + extra_length + member.compressed;
  }
  return members;
}

// Every member the central directory lists; none where an entry is broken.
std::vector<Member> members_listed(std::string_view directory) {
  std::vector<Member> members;
  for (std::size_t at = 0; at < directory.size();) {
    const std::string_view entry = directory.substr(at);
    if (entry.size() < DIRECTORY_ENTRY_SIZE || !entry.starts_with(DIRECTORY_ENTRY)) {
      // Members found so far are dropped too: an empty list makes any_package fall back on the
      // local headers, where half a list could hide a name that rules a format out.
      return {};
    }
    const std::size_t name_length = number_at(entry, 28, 2);
    // Name, extra field and comment follow the fixed 46 bytes. "[Content_Types].xml" has 19
    // letters, so with the other two empty the next entry begins 65 bytes on.
    const std::size_t rest = name_length + number_at(entry, 30, 2) + number_at(entry, 32, 2);
    if (DIRECTORY_ENTRY_SIZE + rest > entry.size()) {
      return {};
    }
    // The size comes from the directory, so it is known even where the local header left it to
    // follow the data.
    members.push_back({entry.substr(DIRECTORY_ENTRY_SIZE, name_length),
                       static_cast<std::uint16_t>(number_at(entry, 10, 2)), number_at(entry, 20, 4),
                       number_at(entry, 42, 4)});
    at += DIRECTORY_ENTRY_SIZE + rest;
  }
  return members;
}

// What was read of the member's data, after its local header: in the first
// block or in the last bytes, whichever holds more; empty where neither holds
// its header.
std::string_view data_read(const ZipReads& reads, const Member& member) {
  const auto in = [&](std::span<const char> bytes, std::uint64_t offset) -> std::string_view {
    // The first test keeps the unsigned subtraction from wrapping. With last bytes from 100000 on,
    // a header at 100500 lies 500 into them; one at 99000 is not in them.
    if (member.header_offset < offset || member.header_offset - offset >= bytes.size()) {
      return {};
    }
    const std::string_view header =
        text_of(bytes).substr(static_cast<std::size_t>(member.header_offset - offset));
    // The offset may come from the directory, so it is believed only where a local header of the
    // same name stands there.
    if (header.size() < LOCAL_HEADER_SIZE || !header.starts_with(LOCAL_HEADER) ||
        number_at(header, 26, 2) != member.name.size() ||
        header.substr(LOCAL_HEADER_SIZE, member.name.size()) != member.name) {
      return {};
    }
    // The extra field's length is taken from the local header, as the directory's copy of that
    // field may differ in length.
    const std::size_t start = LOCAL_HEADER_SIZE + member.name.size() + number_at(header, 28, 2);
    // A start past the end would make substr throw. Data that the buffer cuts comes back short:
    // with 500 bytes from the header on, a start of 49 and a size of 1000, 451 are returned.
    return start > header.size() ? std::string_view{} : header.substr(start, member.compressed);
  };
  // A member the first block cuts may lie whole in the last bytes.
  const std::string_view first = in(reads.first_block, 0);
  const std::string_view last = in(reads.last_bytes, reads.last_offset);
  // On a tie the first block's copy is taken; where last bytes were not read, their side is empty
  // and loses.
  return last.size() > first.size() ? last : first;
}

// The member's first bytes as they were before compression: stored or
// deflated only.
std::string content_of(const ZipReads& reads, const Member& member) {
  const std::string_view data = data_read(reads, member);
  // Stored data is its own content. Any method but these two gives an empty text, which matches no
  // type below.
  if (member.method == STORED) {
    return std::string(data.substr(0, MOST_DECODED));
  }
  return member.method == DEFLATED ? inflate_prefix(data, MOST_DECODED) : std::string();
}

const Member* member_named(const std::vector<Member>& members, std::string_view name) {
  // Names are compared whole and in their own case, and of duplicates the first is taken. The
  // pointer is into the vector and holds only while that is unchanged.
  const auto found =
      std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
  return found == members.end() ? nullptr : &*found;
}

bool has(const std::vector<Member>& members, std::string_view name) {
  return member_named(members, name) != nullptr;
}

// An OpenDocument package or an EPUB book: its stored first member names
// its type exactly.
struct Mimetype {
  // Compared with the whole content, so the text type does not match a text template, whose type
  // begins the same, and the order of rows does not matter.
  std::string_view type;
  std::string_view extension;
  std::string_view says;
};
constexpr Mimetype MIMETYPES[] = {
    {"application/vnd.oasis.opendocument.text", "ODT", "first member mimetype: OpenDocument text"},
    {"application/vnd.oasis.opendocument.text-template", "OTT",
     "mimetype: OpenDocument text template"},
    {"application/vnd.oasis.opendocument.spreadsheet", "ODS",
     "first member mimetype: OpenDocument spreadsheet"},
    {"application/vnd.oasis.opendocument.spreadsheet-template", "OTS",
     "mimetype: OpenDocument spreadsheet template"},
    {"application/vnd.oasis.opendocument.presentation", "ODP",
     "first member mimetype: OpenDocument slides"},
    {"application/vnd.oasis.opendocument.presentation-template", "OTP",
     "mimetype: OpenDocument slides template"},
    {"application/vnd.oasis.opendocument.graphics", "ODG",
     "first member mimetype: OpenDocument drawing"},
    {"application/vnd.oasis.opendocument.graphics-template", "OTG",
     "mimetype: OpenDocument drawing template"},
    {"application/vnd.oasis.opendocument.formula", "ODF", "mimetype: OpenDocument formula"},
    {"application/vnd.oasis.opendocument.chart", "ODC", "mimetype: OpenDocument chart"},
    {"application/vnd.oasis.opendocument.base", "ODB", "mimetype: OpenDocument database"},
    {"application/vnd.oasis.opendocument.text-master", "ODM",
     "mimetype: OpenDocument master document"},
    {"application/vnd.oasis.opendocument.image", "ODI", "mimetype: OpenDocument image"},
    {"application/vnd.oasis.opendocument.text-web", "OTH",
     "mimetype: OpenDocument web page template"},
    {"application/epub+zip", "EPUB", "first member mimetype: an EPUB book"},
};

std::optional<Package> by_mimetype(const ZipReads& reads, const Member& first) {
  // The first member is the first in the file, not in the directory.
  if (first.name != "mimetype" || first.method != STORED) {
    return std::nullopt;
  }
  // A member whose size follows its data has size 0 here, so its content is empty and matches no
  // row; the later tests then decide.
  const std::string type = content_of(reads, first);
  for (const Mimetype& known : MIMETYPES) {
    if (type == known.type) {
      return Package{known.extension, known.says};
    }
  }
  return std::nullopt;
}

// The content type of an Open Packaging package's main part, each as its
// content types write it.
struct MainPart {
  // Looked for between its quotes, so a row's type cannot match as the beginning of a longer one.
  std::string_view content_type;
  std::string_view extension;
  std::string_view says;
};
constexpr MainPart MAIN_PARTS[] = {
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml", "DOCX",
     "content types: a Word document"},
    {"application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml", "DOTX",
     "content types: a Word template"},
    {"application/vnd.ms-word.document.macroEnabled.main+xml", "DOCM",
     "content types: Word document, macros"},
    {"application/vnd.ms-word.template.macroEnabledTemplate.main+xml", "DOTM",
     "content types: Word template, macros"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", "XLSX",
     "content types: an Excel workbook"},
    {"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", "XLTX",
     "content types: an Excel template"},
    {"application/vnd.ms-excel.sheet.macroEnabled.main+xml", "XLSM",
     "content types: Excel workbook, macros"},
    {"application/vnd.ms-excel.template.macroEnabled.main+xml", "XLTM",
     "content types: Excel template, macros"},
    {"application/vnd.ms-excel.sheet.binary.macroEnabled.main", "XLSB",
     "content types: a binary Excel workbook"},
    {"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml", "PPTX",
     "content types: PowerPoint slides"},
    {"application/vnd.openxmlformats-officedocument.presentationml.template.main+xml", "POTX",
     "content types: a PowerPoint template"},
    {"application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml", "PPSX",
     "content types: a PowerPoint show"},
    {"application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml", "PPTM",
     "content types: PowerPoint slides, macros"},
    {"application/vnd.ms-powerpoint.template.macroEnabled.main+xml", "POTM",
     "content types: PowerPoint template, macros"},
    {"application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml", "PPSM",
     "content types: PowerPoint show, macros"},
    {"application/vnd.ms-package.3dmanufacturing-3dmodel+xml", "3MF",
     "content types: a 3D manufacturing model"},
};

bool names_content_type(std::string_view types, std::string_view type) {
  // A plain text search, not an XML parse: the attribute counts where it is written just so, in
  // this case and with double quotes.
  const std::string quoted = "ContentType=\"" + std::string(type) + "\"";
  return types.find(quoted) != std::string_view::npos;
}

// The content types name one main part; an XPS document's fixed document
// sequence counts where its relationships name the XPS representation.
std::optional<Package> by_content_types(const ZipReads& reads, const std::vector<Member>& members) {
  const Member* types_member = member_named(members, "[Content_Types].xml");
  if (types_member == nullptr) {
    return std::nullopt;
  }
  // Empty where the member's data was not read, and then no row matches.
  const std::string types = content_of(reads, *types_member);
  std::optional<Package> found;
  for (const MainPart& part : MAIN_PARTS) {
    if (!names_content_type(types, part.content_type)) {
      continue;
    }
    if (found) {
      // This ends only the content types' say: by_names and Java's manifest are still tried. One
      // type listed many times is a single match, as each row is searched for once.
      return std::nullopt;  // two applications at once
    }
    found = Package{part.extension, part.says};
  }
  if (names_content_type(types, "application/vnd.ms-package.xps-fixeddocumentsequence+xml")) {
    const Member* relations = member_named(members, "_rels/.rels");
    const bool xps_representation =
        relations != nullptr &&
        content_of(reads, *relations)
                .find("http://schemas.microsoft.com/xps/2005/06/fixedrepresentation") !=
            std::string::npos;
    // The sequence type beside a main part above is again two formats at once, and without the
    // relationship it proves nothing, so both give no answer.
    if (found || !xps_representation) {
      return std::nullopt;
    }
    found = Package{"XPS", "content types, relationships: an XPS document"};
  }
  return found;
}

bool at_root(std::string_view name) {
  return name.find('/') == std::string_view::npos;
}

// The one *.dist-info/ folder at the root that holds WHEEL.
bool wheel_metadata(const std::vector<Member>& members) {
  // Empty until a folder with WHEEL is found.
  std::string_view folder;
  for (const Member& member : members) {
    const std::size_t slash = member.name.find('/');
    if (slash == std::string_view::npos || !member.name.substr(0, slash).ends_with(".dist-info")) {
      continue;
    }
    // In "pkg-1.0.dist-info/WHEEL" the slash is at 17, so the folder is the first 17 letters and
    // the rest must be exactly "/WHEEL"; a WHEEL deeper down does not count.
    if (member.name.substr(slash) == "/WHEEL") {
      // Two different folders give no wheel; the same name listed twice does no harm.
      if (!folder.empty() && folder != member.name.substr(0, slash)) {
        return false;
      }
      folder = member.name.substr(0, slash);
    }
  }
  return !folder.empty();
}

// Names that only one kind of package carries together.
std::optional<Package> by_names(const std::vector<Member>& members) {
  const bool nuspec = std::any_of(members.begin(), members.end(), [](const Member& m) {
    // ".nuspec" is 7 letters, so a longer name is asked for: "a.nuspec" counts, a bare ".nuspec"
    // does not.
    return at_root(m.name) && m.name.size() > 7 && m.name.ends_with(".nuspec");
  });
  const bool content_types = has(members, "[Content_Types].xml");
  // All kinds are judged before one is chosen, so their order has no effect: an archive with both
  // doc.kml and extension.vsixmanifest beside content types shows two kinds and gets none.
  const std::pair<bool, Package> kinds[] = {
      {has(members, "AndroidManifest.xml") &&
           (has(members, "classes.dex") || has(members, "resources.arsc")),
       {"APK", "AndroidManifest.xml and code: an Android app"}},
      {has(members, "install.rdf") ||
           (has(members, "manifest.json") && has(members, "META-INF/mozilla.rsa")),
       {"XPI", "members: a Mozilla add-on"}},
      {wheel_metadata(members), {"WHL", "member *.dist-info/WHEEL: a Python wheel"}},
      {nuspec && content_types, {"NUPKG", "members *.nuspec: a NuGet package"}},
      {has(members, "extension.vsixmanifest") && content_types,
       {"VSIX", "extension.vsixmanifest: a VS extension"}},
      {has(members, "doc.kml"), {"KMZ", "member doc.kml: a KML map"}},
  };
  std::optional<Package> found;
  for (const auto& [shown, package] : kinds) {
    if (!shown) {
      continue;
    }
    if (found) {
      return std::nullopt;
    }
    found = package;
  }
  return found;
}

// Java's manifest at the start, as the record shows it; a web application's
// WEB-INF/ or an enterprise archive's META-INF/application.xml is another
// format and leaves it a ZIP.
std::optional<Package> by_java_manifest(const ZipReads& reads, const std::vector<Member>& members) {
  // A first of 0 is taken as no manifest found. The names that rule a JAR out are looked for in
  // the listing, so they can lie beyond the first block where the directory was read.
  if (binary_rules::java_manifest(reads.first_block).first == 0 ||
      has(members, "META-INF/application.xml") ||
      std::any_of(members.begin(), members.end(),
                  [](const Member& m) { return m.name.starts_with("WEB-INF/"); })) {
    return std::nullopt;
  }
  return Package{"JAR", "Java's manifest: a Java archive"};
}

std::optional<Package> any_package(const ZipReads& reads) {
  const std::string_view block = text_of(reads.first_block);
  // Needed even where a directory was read, because the mimetype test asks which member lies first
  // in the file.
  const std::vector<Member> local = members_in_first_block(block);
  if (local.empty()) {
    return std::nullopt;
  }
  if (auto package = by_mimetype(reads, local.front())) {
    return package;
  }
  std::vector<Member> members = members_listed(text_of(reads.central_directory));
  // No directory read, or a broken one: the first block's names must do, and members beyond it
  // stay unseen.
  if (members.empty()) {
    members = local;
  }
  if (auto package = by_content_types(reads, members)) {
    return package;
  }
  if (auto package = by_names(members)) {
    return package;
  }
  // Last, because Android apps and signed add-ons can carry Java's manifest too and must be told
  // by their names first.
  return by_java_manifest(reads, members);
}

}  // namespace

bool listing_wanted(std::span<const char> first_block, std::uint64_t file_size) {
  const std::string_view block = text_of(first_block);
  // The length test also guards the fixed offsets read below.
  if (!block.starts_with(LOCAL_HEADER) || file_size <= block.size() ||
      block.size() < LOCAL_HEADER_SIZE) {
    return false;
  }
  // Offsets 26 to 29 hold the name's length and the extra field's, here 8 and 0, so the name is at
  // 30. The sv suffix keeps the zero bytes in the literal; without it the text would end after one
  // byte and never be equal. A mimetype with an extra field still gets a listing.
  return !(number_at(block, 8, 2) == STORED && block.substr(26, 4) == "\x08\0\0\0"sv &&
           block.substr(LOCAL_HEADER_SIZE, 8) == "mimetype");
}

std::optional<FilePlace> central_directory_place(std::span<const char> last_bytes,
                                                 std::uint64_t last_offset,
                                                 std::uint64_t file_size) {
  const std::string_view bytes = text_of(last_bytes);
  // The bytes must reach the file's end, since the search tells an end record by its closing them
  // exactly.
  if (bytes.size() < DIRECTORY_END_SIZE || last_offset + bytes.size() != file_size) {
    return std::nullopt;
  }
  // Goes backwards from the last place a record fits: with 100 bytes the counter starts at 79, the
  // test lowers it to 78 = 100 - 22, and the last place tried is 0.
  for (std::size_t at = bytes.size() - DIRECTORY_END_SIZE + 1; at-- > 0;) {
    const std::string_view end = bytes.substr(at);
    // The archive comment's length must fill the rest exactly: a comment of 10 needs 32 bytes from
    // the signature on. This passes over a signature that merely occurs inside a comment.
    if (!end.starts_with(DIRECTORY_END) ||
        DIRECTORY_END_SIZE + number_at(end, 20, 2) != end.size()) {
      continue;
    }
    // Both are 32-bit numbers held in 64 bits, so their sum cannot wrap. A directory of 200 bytes
    // at 5000 must have its end record at 5200.
    const std::uint64_t length = number_at(end, 12, 4);
    const std::uint64_t offset = number_at(end, 16, 4);
    // One disk, and the directory ending where its end record begins.
    if (number_at(end, 4, 2) != 0 || number_at(end, 6, 2) != 0 ||
        offset + length != last_offset + at) {
      // A record that closes the file but does not fit it ends the search; no earlier one is
      // tried.
      return std::nullopt;
    }
    // The length is not held against CENTRAL_DIRECTORY_LIMIT here.
    return FilePlace{offset, static_cast<std::size_t>(length)};
  }
  return std::nullopt;
}

std::optional<Package> zip_package(const ZipReads& reads, bool long_extensions) {
  const auto package = any_package(reads);
  // The width is judged after the format is settled: a DOCX without long extensions gives no
  // package, not the next best guess, while a JAR passes either way.
  if (!package || (package->extension.size() > NEW_EXT_WIDTH && !long_extensions)) {
    return std::nullopt;
  }
  return package;
}

}  // namespace queltrix
