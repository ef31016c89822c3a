// README and the manual list the extended table's rows by hand: these tests
// hold both lists to the table, every format of an 8.3 extension named, in
// the order the rows are tried.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "identify/extended_table.h"

namespace queltrix {
namespace {

// The extensions a reader meets in the table, in order: a run of rows of one
// format is one entry; rows of no verdict and of whole names only are not
// listed.
std::vector<std::string_view> listed_rows() {
  std::vector<std::string_view> listed;
  for (const ExtendedEntry& entry : extended_table_rows()) {
    const Format& format = entry.format;
    if (format.extension.empty() || format.long_extension() ||
        (!listed.empty() && listed.back() == format.extension)) {
      continue;
    }
    listed.push_back(format.extension);
  }
  return listed;
}

// The words of the text, letters and digits only, in order.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words(1);
  for (const char c : text) {
    const bool word_char =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (word_char) {
      words.back() += c;
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  return words;
}

// Each row's extension must be a word after the previous row's: the first
// that is not, or empty when all are.
std::string first_row_unnamed(const std::vector<std::string>& words,
                              const std::vector<std::string_view>& rows) {
  std::size_t at = 0;
  std::string previous = "the start";
  for (const std::string_view extension : rows) {
    while (at < words.size() && words[at] != extension) {
      ++at;
    }
    if (at == words.size()) {
      return std::string(extension) + " is not named after " + previous;
    }
    ++at;
    previous = extension;
  }
  return "";
}

std::string file_content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

struct Listing {
  std::string document;
  std::string starts;  // the text that opens the list's paragraph
  std::string ends;    // the first text after it
};

TEST(DocumentedTable, EveryRowIsNamedInTableOrder) {
  const std::vector<std::string_view> rows = listed_rows();
  ASSERT_GT(rows.size(), 100u);
  for (const Listing& listing : {
           Listing{"README.md", "- `X`, extended table:", "What `X` reads"},
           Listing{"queltrix.1", ".B X\nExtended table:", ".IP\nWhat"},
       }) {
    const std::string text = file_content(QUELTRIX_SOURCE "/" + listing.document);
    const std::size_t start = text.find(listing.starts);
    ASSERT_NE(start, std::string::npos) << listing.document;
    const std::size_t end = text.find(listing.ends, start);
    ASSERT_NE(end, std::string::npos) << listing.document;
    EXPECT_EQ(first_row_unnamed(words_of(text.substr(start, end - start)), rows), "")
        << listing.document;
  }
}

}  // namespace
}  // namespace queltrix
