// A broken property stops the fuzzer with a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

// Prints the condition's source text and place, then aborts, even where NDEBUG would silence
// assert. The do-while makes it one statement; a condition with commas outside parentheses, as in
// a braced list, needs its own pair.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "property broken: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (0)
