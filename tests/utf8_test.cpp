#include "shared/utf8.h"

#include <gtest/gtest.h>

#include <string_view>

namespace queltrix {
namespace {

struct CharCase {
  std::string_view text;
  char32_t code;
  std::size_t length;
  Utf8Form form;
};

// The edges of the well-formed table, each lead's second-byte range among
// them, whole and cut by the text's end.
TEST(Utf8, CharactersAtTheEdgesOfTheWellFormedTable) {
  using enum Utf8Form;
  const CharCase cases[] = {
      {"A", U'A', 1, complete},
      {"\x7F", 0x7F, 1, complete},
      {"\xC2\x80", 0x80, 2, complete},
      {"\xDF\xBF", 0x7FF, 2, complete},
      {"\xE0\xA0\x80", 0x800, 3, complete},
      {"\xED\x9F\xBF", 0xD7FF, 3, complete},
      {"\xEE\x80\x80", 0xE000, 3, complete},
      {"\xEF\xBF\xBF", 0xFFFF, 3, complete},
      {"\xF0\x90\x80\x80", 0x10000, 4, complete},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, complete},
      {"\xC3\xA9x", 0xE9, 2, complete},  // what follows is not its
      // Shaped as a sequence, but no character: the bits as they are.
      {"\xC0\xAF", 0x2F, 2, unfit},
      {"\xC1\xBF", 0x7F, 2, unfit},
      {"\xE0\x9F\xBF", 0x7FF, 3, unfit},
      {"\xED\xA0\x80", 0xD800, 3, unfit},
      {"\xED\xBF\xBF", 0xDFFF, 3, unfit},
      {"\xF0\x8F\xBF\xBF", 0xFFFF, 4, unfit},
      {"\xF4\x90\x80\x80", 0x110000, 4, unfit},
      {"\xF7\xBF\xBF\xBF", 0x1FFFFF, 4, unfit},
      // Cut by the end after bytes that can still begin a character.
      {"\xC3", 0xFFFD, 1, cut},
      {"\xE0\xA0", 0xFFFD, 2, cut},
      {"\xED", 0xFFFD, 1, cut},
      {"\xED\x9F", 0xFFFD, 2, cut},
      {"\xF0", 0xFFFD, 1, cut},
      {"\xF0\x90\x80", 0xFFFD, 3, cut},
      {"\xF4\x8F", 0xFFFD, 2, cut},
      // Cut after bytes that can begin none, and bytes that begin nothing.
      {"\xC0", 0xFFFD, 1, ill_formed},
      {"\xC1", 0xFFFD, 1, ill_formed},
      {"\xE0\x9F", 0xFFFD, 1, ill_formed},
      {"\xED\xA0", 0xFFFD, 1, ill_formed},
      {"\xF0\x8F", 0xFFFD, 1, ill_formed},
      {"\xF4\x90", 0xFFFD, 1, ill_formed},
      {"\xF5", 0xFFFD, 1, ill_formed},
      {"\x80", 0xFFFD, 1, ill_formed},
      {"\xBF\x80", 0xFFFD, 1, ill_formed},
      {"\xF8\x88\x80\x80\x80", 0xFFFD, 1, ill_formed},
      {"\xFF", 0xFFFD, 1, ill_formed},
      {"\xC3(", 0xFFFD, 1, ill_formed},
      {"\xE2\x82(", 0xFFFD, 1, ill_formed},
      {"\xF0\x9F\x98(", 0xFFFD, 1, ill_formed},
  };
  for (const CharCase& c : cases) {
    const Utf8Char got = utf8_char_at(c.text, 0);
    EXPECT_EQ(got.code, c.code) << ::testing::PrintToString(c.text);
    EXPECT_EQ(got.length, c.length) << ::testing::PrintToString(c.text);
    EXPECT_EQ(got.form, c.form) << ::testing::PrintToString(c.text);
  }
  static_assert(utf8_char_at("x\xE6\x97\xA5", 1).code == 0x65E5);
}

// Whether bytes are UTF-8, with more bytes to come or none: a cut sequence
// passes only while more may follow and only where it can still become a
// character.
TEST(Utf8, BytesAreUtf8WhenEveryCharacterIsWellFormed) {
  const struct {
    std::string_view bytes;
    bool more_may_follow;
    bool utf8;
  } cases[] = {
      {"", false, true},
      {"plain", false, true},
      {"\xC3\x89t\xC3\xA9 \xF0\x9F\x98\x80", false, true},
      {"name \xE2\x82", true, true},
      {"name \xE2\x82", false, false},
      {"name \xE0\x80", true, false},  // too long a form, whatever follows
      {"name \xED\xA0", true, false},  // a surrogate, whatever follows
      {"name \xF4\x90", true, false},  // past U+10FFFF, whatever follows
      {"\xC0\xAE", true, false},
      {"\xED\xA0\x80", true, false},
      {"x\xE9y", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_utf8(c.bytes, c.more_may_follow), c.utf8)
        << ::testing::PrintToString(c.bytes) << " " << c.more_may_follow;
  }
}

// Counting and casing take a lead of C2-F4 and its continuation bytes as one
// code point even where it is no character; any other byte that begins
// nothing is one U+FFFD.
TEST(Utf8, CodePointsAreTakenOneAtATime) {
  const struct {
    std::string_view text;
    std::size_t count;
  } cases[] = {
      {"\xE0\x80\x80", 1},     {"\xED\xA0\x80", 1}, {"\xF4\x90\x80\x80", 1}, {"\xC0\x80", 2},
      {"\xF5\x80\x80\x80", 4}, {"\xE2\x82", 2},     {"\xE2\x82(", 3},        {"a\xC3\xA9z", 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(character_count(c.text), c.count) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace queltrix
