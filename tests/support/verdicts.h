// Identification as the tests see it: the verdict on a record, the verdict
// in the first block a run under X keeps, and the files made by real tools.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "identify/compound_document.h"
#include "identify/disc_image.h"
#include "identify/verdict.h"
#include "identify/zip_members.h"
#include "run/data_area.h"

namespace queltrix::testing {

inline std::string record_of(const std::string& start) {
  return (start + std::string(80, '\0')).substr(0, 80);
}

// The verdict for a header of at least 80 bytes; "-" for a still image.
inline std::string verdict_for(const std::string& content, bool extended = true) {
  DataArea area;
  prepare_data_area(area);
  const std::string record = record_of(content);
  std::copy(record.begin(), record.end(), area.HEADER.begin());
  const Verdict verdict = identify_header(area, extended);
  if (verdict.still_image) {
    return "-";
  }
  EXPECT_EQ(std::string(as_text(area.NEW_EXT)).substr(0, verdict.extension.size()),
            verdict.extension);
  return std::string(verdict.extension);
}

// Identification as a run under X reaches it: on the first block, and for a
// compound document, a disc image or a ZIP on what one more read shows, as
// the capture reads it; under F too where asked.
struct InBlock {
  DataArea area;
  BeyondTheRecord beyond;
  Verdict verdict;
  // The file holds the content, or is of the size given (0: not known), the
  // content its start; under F where asked.
  explicit InBlock(const std::string& content, bool whole_names = false,
                   std::optional<std::uint64_t> file_size = std::nullopt) {
    prepare_data_area(area);
    beyond.file_size = file_size.value_or(content.size());
    const std::string record = record_of(content);
    std::copy(record.begin(), record.end(), area.HEADER.begin());
    const std::string block = content.substr(0, 4096);
    beyond.first_block.assign(block.begin(), block.end());
    if (const auto place = first_directory_sector(beyond.first_block, content.size())) {
      beyond.directory_sector = bytes_at(content, *place);
    } else if (const auto descriptor =
                   volume_descriptor_place(beyond.first_block, content.size())) {
      beyond.volume_descriptor = bytes_at(content, *descriptor);
    } else if (listing_wanted(beyond.first_block, content.size())) {
      const std::size_t length = std::min<std::size_t>(content.size(), 4096);
      beyond.last_offset = content.size() - length;
      beyond.last_block = bytes_at(content, {beyond.last_offset, length});
      if (const auto directory =
              central_directory_place(beyond.last_block, beyond.last_offset, content.size());
          directory && (directory->offset >= beyond.last_offset ||
                        directory->length <= CENTRAL_DIRECTORY_LIMIT)) {
        beyond.central_directory = bytes_at(content, *directory);
      }
    }
    verdict = identify_header(area, true, whole_names, beyond);
  }
  static std::vector<char> bytes_at(const std::string& content, FilePlace place) {
    const std::string bytes = content.substr(place.offset, place.length);
    return {bytes.begin(), bytes.end()};
  }
  std::string why() const { return why_line(verdict, evidence_of(area, beyond), true, true); }
};

inline std::string verdict_in_block(const std::string& content, bool whole_names = false) {
  const InBlock found(content, whole_names);
  return found.verdict.still_image ? "-" : std::string(found.verdict.extension);
}

inline std::string file_content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Fixture {
  std::string file;
  std::string extension;
  std::string content;
};

inline std::vector<Fixture> fixtures() {
  std::vector<Fixture> all;
  std::ifstream manifest(QUELTRIX_FIXTURES "/MANIFEST");
  for (std::string line; std::getline(manifest, line);) {
    std::istringstream fields(line);
    Fixture f;
    std::getline(fields, f.file, '\t');
    std::getline(fields, f.extension, '\t');
    f.content = file_content(QUELTRIX_FIXTURES "/" + f.file);
    all.push_back(f);
  }
  return all;
}

}  // namespace queltrix::testing
