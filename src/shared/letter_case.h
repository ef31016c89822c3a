// The case of letters of any script, for the case a new extension is given
// in: whether a name's letters are all capitals (FILE0001, ΝΕΡΟ, ÉTÉ).
// The table is made by tools/make_letter_case.py from the Unicode character
// database.
#pragma once

#include <cstdint>
#include <string_view>

namespace queltrix {

enum class LetterCase : std::uint8_t { none, capital, small };

struct LetterCaseRun {
  char32_t first;
  char32_t last;
  std::uint8_t step;
  LetterCase letter_case;
};

// A code point's case: a capital (Lu, Lt), a small letter (Ll), or none (a
// digit, a mark, a letter of a script without case).
LetterCase case_of(char32_t code);

// Whether UTF-8 text holds a letter with case and no small letter. A byte
// that is not part of a UTF-8 character has no case.
bool all_capitals(std::string_view text);

}  // namespace queltrix
