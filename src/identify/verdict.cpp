/*
 * Turns a file's first bytes into a verdict and then into the lines that explain it to the user.
 * Identification tries the plain signatures first; in extended mode it goes on to compound
 * documents, disc images and the extended table, and may then refine a container into the format
 * it holds. The extension is kept twice, in the verdict and in the data area's NEW_EXT, so each
 * step that changes one must change the other. The explaining functions run afterwards and take
 * the bytes again, which must be the ones the verdict's span was found in.
 */
#include "identify/verdict.h"

#include <algorithm>
#include <cstdio>

#include "identify/compound_document.h"
#include "identify/disc_image.h"
#include "identify/header_numbers.h"
#include "identify/signature_table.h"
#include "identify/zip_members.h"

namespace queltrix {
namespace {

constexpr std::size_t NO_MATCH_BYTES = 12;
constexpr std::size_t HINTED_BYTES = 3;  // what leaves room for the hint

// The bytes in hex, blank between; where they do not all fit the room, as
// many as fit before " ...".
std::string hex_bytes(std::span<const char> header, Span span, std::size_t room) {
  // Each byte takes two digits and a blank, less the blank before the first: 4 bytes need 4 * 3 -
  // 1 = 11 characters.
  const bool all_fit = (span.last - span.first + 1) * 3 - 1 <= room;
  std::string hex;
  for (std::size_t position = span.first; position <= span.last; ++position) {
    char digits[4];
    // Where char is signed, a byte such as FF would without the inner cast widen to FFFFFFFF and
    // be cut to FFF by the buffer.
    std::snprintf(digits, sizeof digits, "%02X",
                  static_cast<unsigned>(static_cast<unsigned char>(header[position - 1])));
    const std::string next = (hex.empty() ? "" : " ") + std::string(digits);
    // Four characters stay reserved for " ...". With 8 bytes (23 characters) and a room of 20,
    // five bytes make 14 and the mark brings them to 18; a sixth would reach 21. With no room at
    // all only the mark is returned.
    if (!all_fit && hex.size() + next.size() + 4 > room) {
      return hex + " ...";
    }
    hex += next;
  }
  return hex;
}

// The positions and their bytes between the words before and after, the
// bytes cut short to keep the line within the console.
std::string positions_hold(std::span<const char> header, Span span, const std::string& before,
                           std::string_view after = {}) {
  const std::string where =
      span.first == span.last
          ? "byte " + std::to_string(span.first) + " holds "
          : "bytes " + std::to_string(span.first) + "-" + std::to_string(span.last) + " hold ";
  const std::string line = before + where;
  const std::size_t words = line.size() + after.size();
  // The sizes are unsigned, so words longer than the line must give a room of 0 instead of
  // wrapping round to a huge one.
  return line + hex_bytes(header, span, words < LINE_WIDTH ? LINE_WIDTH - words : 0) +
         std::string(after);
}

// A compound document is named only by what its directory says; one whose
// directory says nothing, or was not read (a fragment), gets no verdict, and
// the why line says which.
std::optional<Verdict> compound_verdict(DataArea& area, std::span<const char> evidence,
                                        const BeyondTheRecord& beyond) {
  if (!text_of(evidence).starts_with(COMPOUND_SIGNATURE)) {
    return std::nullopt;
  }
  // A fragment's directory lies past its end: the first sector may still
  // show the main stream's start.
  const auto application =
      beyond.directory_sector.empty() && directory_past_the_end(evidence, beyond.file_size)
          ? main_stream_start(evidence)
          : compound_application(beyond.directory_sector);
  // An empty optional means this is no compound document at all; a verdict without an extension
  // means it is one that could not be named. The caller treats the two differently.
  if (!application) {
    return Verdict{
        .span = {1, COMPOUND_SIGNATURE.size()},
        .without_verdict = beyond.directory_sector.empty()
                               ? "compound document whose directory could not be read"
                               : "compound document whose directory names no one application"};
  }
  move_chars(area.NEW_EXT, application->extension);
  return Verdict{.extension = application->extension,
                 .span = {1, COMPOUND_SIGNATURE.size()},
                 .container = "compound document",
                 .refined_by = application->says};
}

// A disc image is named only by the volume descriptor the capture read.
std::optional<Verdict> disc_image_verdict(DataArea& area, std::span<const char> evidence,
                                          const BeyondTheRecord& beyond) {
  if (!iso_volume(beyond.volume_descriptor)) {
    return std::nullopt;
  }
  move_chars(area.NEW_EXT, DISC_IMAGE_FORMAT.extension);
  // Sixteen sectors of 2,048 bytes precede the descriptor, whose type byte is therefore byte 32769
  // and whose CD001 starts at 32770. A filled refined_by also keeps identify_header from refining
  // this verdict again.
  return Verdict{.extension = DISC_IMAGE_FORMAT.extension,
                 .span = disc_image_span(evidence),
                 .container = "disc image",
                 .refined_by = "CD001 at byte 32770: ISO 9660"};
}

// What the capture read of a ZIP; a first block that is the whole file is its
// last block too, and holds its directory.
ZipReads zip_reads(const BeyondTheRecord& beyond) {
  ZipReads reads{.first_block = beyond.first_block,
                 .last_bytes = beyond.last_block,
                 .last_offset = beyond.last_offset,
                 .central_directory = beyond.central_directory,
                 .file_size = beyond.file_size};
  if (beyond.last_block.empty() && beyond.first_block.size() == beyond.file_size) {
    reads.last_bytes = beyond.first_block;
    // The block starts at the file's offset 0, so the directory's offset in the file is also its
    // index in the block.
    if (const auto place = central_directory_place(beyond.first_block, 0, beyond.file_size)) {
      reads.central_directory =
          std::span(beyond.first_block)
              .subspan(static_cast<std::size_t>(place->offset), place->length);
    }
  }
  return reads;
}

// The order decides between formats that could both match: a signature wins over everything later,
// except that in extended mode its header must also hold together.
Verdict first_verdict(DataArea& area, bool extended, bool long_extensions,
                      const BeyondTheRecord& beyond) {
  if (const Signature* signature = try_signatures(area)) {
    if (!extended || signature->holds_together(evidence_of(area, beyond), beyond.file_size)) {
      // Spans count from 1 and include their last byte: 4 bytes at position 1 give 1 to 4.
      return {.extension = signature->extension,
              .span = {signature->position, signature->position + signature->bytes.size() - 1},
              .size_rule = signature->size};
    }
    // Its bytes without the format's header: the extended table decides.
    move_chars(area.NEW_EXT, {});
  }
  if (!extended) {
    return {};
  }
  const std::span<const char> evidence = evidence_of(area, beyond);
  const std::optional<Verdict> compound = compound_verdict(area, evidence, beyond);
  // A compound document without a name is only held back here: a disc image or an extended entry
  // may still win, and its verdict is returned when neither matches.
  if (compound && !compound->extension.empty()) {
    return *compound;
  }
  if (auto disc = disc_image_verdict(area, evidence, beyond)) {
    return *disc;
  }
  const ExtendedMatch found =
      try_extended_table(evidence, long_extensions, !beyond.first_block.empty());
  if (found.entry == nullptr) {
    return compound.value_or(Verdict{});
  }
  // An entry without an extension marks a still image: it is explained but gets no extension, and
  // NEW_EXT is left as it is.
  if (found.entry->format.extension.empty()) {
    return {.span = found.span, .still_image = true};
  }
  move_chars(area.NEW_EXT, found.entry->format.extension);
  return {.extension = found.entry->format.extension,
          .span = found.span,
          .size_rule = found.entry->size};
}

}  // namespace

// Rules index fixed positions without checking the size, so a first block shorter than a record
// gives way to the record's own header. The span owns nothing: area and beyond must outlive it.
std::span<const char> evidence_of(const DataArea& area, const BeyondTheRecord& beyond) {
  if (beyond.first_block.size() >= RECORD_SIZE) {
    return beyond.first_block;
  }
  return area.HEADER;
}

Verdict identify_header(DataArea& area, bool extended, bool long_extensions,
                        const BeyondTheRecord& beyond) {
  Verdict verdict = first_verdict(area, extended, long_extensions, beyond);
  // A compound document or disc image arrives with refined_by set and is already final.
  if (!extended || verdict.extension.empty() || !verdict.refined_by.empty()) {
    return verdict;
  }
  // Where the first block was read a ZIP's members decide alone.
  if (verdict.extension == "ZIP" && !beyond.first_block.empty()) {
    if (const auto package = zip_package(zip_reads(beyond), long_extensions)) {
      verdict.container = verdict.extension;
      verdict.refined_by = package->says;
      verdict.extension = package->extension;
      move_chars(area.NEW_EXT, package->extension);
    }
    // Returning even when no package was found keeps the refinements from guessing at a ZIP. The
    // size rule remains that of the ZIP itself.
    return verdict;
  }
  const RefinedMatch refined =
      try_refinements(verdict.extension, evidence_of(area, beyond), long_extensions);
  if (refined.refinement != nullptr) {
    const ExtendedEntry& entry = refined.refinement->entry;
    // The container must be taken before the extension is overwritten below.
    verdict.container = verdict.extension;
    verdict.refined_by = refined.refinement->says;
    verdict.extension = entry.format.extension;
    verdict.size_rule = entry.size;
    move_chars(area.NEW_EXT, entry.format.extension);
  }
  return verdict;
}

std::string_view aliases_of(std::string_view extension) {
  for (const Signature& signature : SIGNATURE_TABLE) {
    if (signature.extension == extension) {
      return signature.aliases;
    }
  }
  return extended_aliases(extension);
}

bool verdict_extension(std::string_view extension) {
  return std::any_of(SIGNATURE_TABLE.begin(), SIGNATURE_TABLE.end(),
                     [&](const Signature& s) { return s.extension == extension; }) ||
         extended_table_gives(extension);
}

std::string why_line(const Verdict& verdict, std::span<const char> header, bool record_read,
                     bool extended_tried) {
  // The order of the tests matters: a refined verdict also has an extension, and would otherwise
  // lose its container and reason.
  if (!verdict.refined_by.empty()) {
    return positions_hold(header, verdict.span, "Why: " + std::string(verdict.container) + ", ",
                          "; " + std::string(verdict.refined_by));
  }
  if (!verdict.extension.empty()) {
    return positions_hold(header, verdict.span, "Why: " + std::string(verdict.extension) + ", ");
  }
  if (!verdict.without_verdict.empty()) {
    return "Why: no verdict, " + std::string(verdict.without_verdict);
  }
  if (verdict.still_image) {
    return positions_hold(header, verdict.span, "Why: no verdict, a still image: ");
  }
  if (!record_read) {
    return "Why: no signature matches; the file is empty";
  }
  if (!extended_tried) {
    return positions_hold(
        header, {1, HINTED_BYTES}, "Why: no signature matches; ",
        "; (+X) tries " + std::to_string(extended_table_formats()) + " more formats");
  }
  // The header is read without a bounds check, so it must hold at least these 12 bytes.
  return positions_hold(header, {1, NO_MATCH_BYTES}, "Why: no signature matches; ");
}

// Nothing is returned where the verdict carries no size rule, as with compound documents and disc
// images.
std::optional<std::string> size_line(const Verdict& verdict, std::span<const char> header,
                                     std::uint64_t real_size) {
  if (verdict.size_rule == nullptr) {
    return std::nullopt;
  }
  return verdict.size_rule(header, real_size);
}

}  // namespace queltrix
