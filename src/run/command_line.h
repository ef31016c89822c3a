// The command text and the file name taken from it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/os_services.h"
#include "run/fields.h"

namespace queltrix {

// What is kept of the command text after the option groups: room for 127
// characters and the one blank appended to them.
struct CommandText {
  Field<COMMAND_TEXT_LIMIT + 1> text;
  std::uint8_t remaining = 0;  // characters not yet taken
  std::uint8_t next = 0;       // index of the first character not yet taken
  CommandText() { text.fill(SPACE); }
};

// Recorded by option groups; the run's sequence reads what they change
// through the effects it takes from them.
struct OptionSettings {
  std::array<std::uint8_t, 26> letters{};
  std::array<bool, 10> numbered{};
  bool d_setting = false;
};

// Removes leading option groups and one blank, keeps the rest.
void CAPTURE_COMMAND_TEXT(std::string_view raw, CommandText& kept, OptionSettings& options);

// What follows the option groups and the one blank after them in all of the
// raw text, uncut: the path of a batch's list or an undo's log.
std::string_view uncut_argument(std::string_view raw);

// Whether an argument is option groups and nothing else.
bool is_option_groups(std::string_view argument);

// The arguments of a run whose names are the host's whole paths: the
// settings that the arguments before the first name record, each of them
// option groups and nothing else, and the names, every argument after them.
// A "--" among the settings ends them and is dropped: after it an argument
// that looks like option groups is a name too.
struct ArgumentsRead {
  OptionSettings settings;
  std::vector<std::string> names;
};
ArgumentsRead read_settings_then_names(const std::vector<std::string>& arguments);

// Keeps the argument as the command text keeps what follows the option groups
// and the dropped blank: the argument a batch hands each of its runs.
void keep_argument(std::string_view argument, CommandText& kept);

// Fills the field with the next characters of the kept text, space-filled.
void TAKE_ARGUMENT(CommandText& kept, std::span<char> field);

}  // namespace queltrix
