// The extended table's last rule: text that no other row knows is still text.
#pragma once

#include <span>

#include "identify/header_numbers.h"

namespace queltrix {

// The whole first block is text: printable characters, blanks, tabs and line
// ends, in valid UTF-8 or in UTF-16 after its mark, with a line end and
// something besides blanks.
Span plain_text(std::span<const char> block);

}  // namespace queltrix
