/*
 * Separates the option groups of a command from the argument behind them and hands that argument
 * out in field-sized portions. One scanner both records settings and finds where the argument
 * starts; callers that need only the position give it settings they discard. The kept text must be
 * filled before TAKE_ARGUMENT consumes it.
 */
#include "run/command_line.h"

#include <algorithm>

#include "shared/letters.h"

namespace queltrix {
namespace {

constexpr char BLANK = ' ';

// Scans the option groups at the start of the text and returns where the
// argument begins: after the last closed group, or after the last D or
// numbered setting of a group left open.
std::size_t skip_option_groups(std::string_view t, OptionSettings& options) {
  std::size_t cut = 0;
  // p runs ahead while cut marks what is consumed for good. In "(+D,+A3) PIC" the closing
  // parenthesis moves cut to 8, and the P then ends the scan with that result.
  std::size_t p = 0;
  const auto at = [&](std::size_t i) { return i < t.size() ? t[i] : '\0'; };
  for (;;) {
    while (p < t.size() && t[p] == BLANK) {
      ++p;
    }
    if (at(p) != '(') {
      return cut;
    }
    ++p;
    for (;;) {  // the group's items
      while (p < t.size() && (t[p] == BLANK || t[p] == ',')) {
        ++p;
      }
      if (p >= t.size()) {
        return cut;
      }
      const char x = t[p];
      if (x == ')') {
        cut = ++p;
        break;
      }
      if ((x != '+' && x != '-') || p + 1 >= t.size()) {
        return cut;
      }
      const bool on = x == '+';
      const char y = t[p + 1];
      if (upper_case(y) == 'D') {
        options.d_setting = on;
        cut = p += 2;
      } else if (is_letter(y)) {
        // A letter is recorded at once but does not itself move cut, so "(+A PIC" sets A and still
        // returns 0. +A3 sets bit 3 and keeps the other bits; a bare +A makes the whole byte 1.
        std::uint8_t& letter = options.letters[static_cast<std::size_t>(upper_case(y) - 'A')];
        p += 2;
        if (p < t.size() && t[p] >= '0' && t[p] <= '7') {
          const auto bit = static_cast<std::uint8_t>(1u << (t[p] - '0'));
          letter = on ? static_cast<std::uint8_t>(letter | bit)
                      : static_cast<std::uint8_t>(letter & ~bit);
          ++p;
        } else {
          letter = on ? 1 : 0;
        }
      } else if (is_digit(y)) {
        options.numbered[static_cast<std::size_t>(y - '0')] = on;
        cut = p += 2;
      } else {
        return cut;
      }
    }
  }
}

}  // namespace

void CAPTURE_COMMAND_TEXT(std::string_view raw, CommandText& kept, OptionSettings& options) {
  std::string_view t = raw.substr(0, std::min(raw.find('\0'), COMMAND_TEXT_LIMIT));
  std::size_t c = skip_option_groups(t, options);
  if (c < t.size() && t[c] == BLANK) {
    ++c;
  }
  t.remove_prefix(c);
  keep_argument(t, kept);
}

std::string_view uncut_argument(std::string_view raw) {
  std::string_view t = raw.substr(0, raw.find('\0'));
  OptionSettings recorded_again;
  std::size_t c = skip_option_groups(t, recorded_again);
  if (c < t.size() && t[c] == BLANK) {
    ++c;
  }
  return t.substr(c);
}

bool is_option_groups(std::string_view argument) {
  OptionSettings recorded_again;
  // An empty argument would equal the scan's 0, so it is ruled out first. "(+D" passes though left
  // open; "(+A" does not.
  return !argument.empty() && skip_option_groups(argument, recorded_again) == argument.size();
}

ArgumentsRead read_settings_then_names(const std::vector<std::string>& arguments) {
  ArgumentsRead read;
  auto next = arguments.begin();
  for (; next != arguments.end() && is_option_groups(*next); ++next) {
    // Scanned again because the test records settings even from text it rejects, and those must
    // not reach read.settings.
    skip_option_groups(*next, read.settings);
  }
  if (next != arguments.end() && *next == "--") {
    ++next;
  }
  read.names.assign(next, arguments.end());
  return read;
}

void keep_argument(std::string_view argument, CommandText& kept) {
  // The text after the program's name is at most 127 characters, one blank
  // before the argument included.
  const std::string_view t = argument.substr(0, COMMAND_TEXT_LIMIT);
  kept.text.fill(SPACE);
  std::copy(t.begin(), t.end(), kept.text.begin());
  kept.text[t.size()] = BLANK;
  // The closing blank counts too: PIC leaves 4 characters to take.
  kept.remaining = static_cast<std::uint8_t>(t.size() + 1);
  kept.next = 0;
}

void TAKE_ARGUMENT(CommandText& kept, std::span<char> field) {
  std::fill(field.begin(), field.end(), SPACE);
  if (kept.remaining == 0) {
    return;
  }
  // next plus remaining stays the kept length, so a copy stops at the closing blank at the latest;
  // once all is taken, further fields get only spaces.
  const std::size_t k = std::min<std::size_t>(kept.remaining, field.size());
  std::copy_n(kept.text.begin() + kept.next, k, field.begin());
  kept.next = static_cast<std::uint8_t>(kept.next + k);
  kept.remaining = static_cast<std::uint8_t>(kept.remaining - k);
}

}  // namespace queltrix
