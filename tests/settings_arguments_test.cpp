// Under whole names the settings are read from the arguments before the
// first name, each of them option groups alone; every argument after is a
// name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/command_line.h"

namespace queltrix {
namespace {

TEST(SettingsThenNames, OnlyArgumentsOfGroupsAloneBeforeTheNamesSetAnything) {
  struct Case {
    std::vector<std::string> arguments;
    std::string on;  // the letters on afterwards
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{"(+F+N)", "(-N)x.dat", "a.dat"}, "FN", {"(-N)x.dat", "a.dat"}},
      {{"(+F)", "(+U) log"}, "F", {"(+U) log"}},
      {{"(+F)", "(+N)", "x"}, "FN", {"x"}},
      {{"(+F)(+N)", "x", "(-N)"}, "FN", {"x", "(-N)"}},
      {{"(+F+N)", "--", "(-N)", "--"}, "FN", {"(-N)", "--"}},
      {{"(+F", "+N)", "x"}, "", {"(+F", "+N)", "x"}},  // a group split in two is none
      {{"(+F)x.dat"}, "", {"(+F)x.dat"}},
      {{"(+F)"}, "F", {}},
      {{"--", "(+F)"}, "", {"(+F)"}},
  };
  for (const Case& c : cases) {
    const ArgumentsRead read = read_settings_then_names(c.arguments);
    std::string on;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      if (read.settings.letters[static_cast<std::size_t>(letter - 'A')] != 0) {
        on += letter;
      }
    }
    EXPECT_EQ(on, c.on) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(read.names, c.names) << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace queltrix
