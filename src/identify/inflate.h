// Deflated data decoded as far as the bytes at hand and a limit allow: a
// ZIP member's first bytes, where only part of the member was read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace queltrix {

// The bytes that raw deflate data decodes to, at most the given number. It
// stops at the end of the data, at the limit or at the first code that is not
// valid, and returns what it decoded before.
std::string inflate_prefix(std::string_view deflated, std::size_t most);

}  // namespace queltrix
