/*
 * Compares HEADER with the rows of SIGNATURE_TABLE in turn, each through its own stretch of
 * TEST_FIELDS, and stops at the first match.
 */
#include "identify/signature_table.h"

namespace queltrix {
namespace {

constexpr std::size_t total_test_width() {
  std::size_t total = 0;
  for (const Signature& signature : SIGNATURE_TABLE) {
    total += signature.test_width();
  }
  return total;
}
static_assert(total_test_width() == sizeof(SignatureTestFields),
              "each signature has its own test field, in table order");

// The field is filled from the start of HEADER, so only its tail is compared: JFIF at 7 has a
// field of 6 + 4 = 10 characters, and substr(6) leaves the last four.
bool matches(const Signature& signature, std::span<char> test_field, const DataArea& area) {
  move_chars(test_field, as_text(area.HEADER));
  return std::string_view(test_field.data(), test_field.size()).substr(signature.position - 1) ==
         signature.bytes;
}

}  // namespace

const Signature* try_signatures(DataArea& area) {
  char* next_field = reinterpret_cast<char*>(&area.TEST_FIELDS);
  for (const Signature& signature : SIGNATURE_TABLE) {
    const std::span<char> test_field(next_field, signature.test_width());
    next_field += signature.test_width();
    if (matches(signature, test_field, area)) {
      move_chars(area.NEW_EXT, signature.extension);
      return &signature;
    }
  }
  return nullptr;
}

}  // namespace queltrix
