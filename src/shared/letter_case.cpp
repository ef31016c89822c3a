#include "shared/letter_case.h"

#include <iterator>

namespace queltrix {
namespace {

#include "shared/letter_case_data.inc"

// The next code point of UTF-8 text from `at`, which moves past it; a byte
// that starts no well-formed character is taken alone, as U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) {
    return lead;
  }
  std::size_t more = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    code = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  const std::size_t start = at;
  for (std::size_t i = 0; i < more; ++i) {
    if (at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
      at = start;
      return 0xFFFD;
    }
    code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
  }
  return code;
}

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
    if (code <= run.last && (code - run.first) % run.step == 0) {
      return run.letter_case;
    }
  }
  return LetterCase::none;
}

bool all_capitals(std::string_view text) {
  bool capital = false;
  for (std::size_t at = 0; at < text.size();) {
    switch (case_of(next_code_point(text, at))) {
      case LetterCase::small:
        return false;
      case LetterCase::capital:
        capital = true;
        break;
      case LetterCase::none:
        break;
    }
  }
  return capital;
}

}  // namespace queltrix
