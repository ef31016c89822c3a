/*
 * Finds a code point's case, ASCII by comparison and the rest by a walk through sorted runs, and
 * judges from that whether a text is all capitals.
 */
#include "shared/letter_case.h"

#include <iterator>

#include "shared/utf8.h"

namespace queltrix {
namespace {

#include "shared/letter_case_data.inc"

}  // namespace

LetterCase case_of(char32_t code) {
  if (code < 0x80) {
    if (code >= 'A' && code <= 'Z') {
      return LetterCase::capital;
    }
    return code >= 'a' && code <= 'z' ? LetterCase::small : LetterCase::none;
  }
  for (const LetterCaseRun& run : letter_case_runs) {
    if (code < run.first) {
      break;  // the runs are in order of their first code point
    }
    // A run may skip code points: with first 0x100 and step 2, 0x102 matches but 0x101 goes on to
    // later runs.
    if (code <= run.last && (code - run.first) % run.step == 0) {
      return run.letter_case;
    }
  }
  return LetterCase::none;
}

bool all_capitals(std::string_view text) {
  bool capital = false;
  for (std::size_t at = 0; at < text.size();) {
    // The call moves `at` on, so the loop has no increment.
    switch (case_of(next_code_point_at(text, at))) {
      case LetterCase::small:
        return false;
      case LetterCase::capital:
        capital = true;
        break;
      case LetterCase::none:
        break;
    }
  }
  // False for empty text or digits alone.
  return capital;
}

}  // namespace queltrix
