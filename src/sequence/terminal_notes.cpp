/*
 * Gives advice on standard error to someone at a terminal, about settings that do nothing and
 * names refused as not 8.3. Both notes are built whole and go through tell_at_terminal, which
 * drops them when standard error is no terminal.
 */
#include "sequence/terminal_notes.h"

#include <string>

#include "run/errors.h"
#include "run/fields.h"

namespace queltrix {
namespace {

constexpr std::string_view LINE_END = "\r\n";

// "B", "B and 3", "B, Q and 3".
std::string listed(std::string_view items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) {
      text += i + 1 == items.size() ? " and " : ", ";
    }
    text += items[i];
  }
  return text;
}

}  // namespace

void tell_at_terminal(Run& run, std::string_view text) {
  if (!run.os.stderr_is_terminal()) {
    return;
  }
  // The run-error message ends without a line end: on a shared terminal the
  // text would run on from its digits.
  std::string note;
  if (run.error_number != 0 && run.os.stdout_on_stderr_terminal()) {
    note += LINE_END;
  }
  note += text;
  run.os.write_stderr(note.data(), note.size());
}

void warn_of_settings_without_effect(Run& run) {
  const std::string settings = settings_without_effect(run.options);
  if (settings.empty()) {
    return;
  }
  // One setting takes the singular, as in "the setting B has no effect"; B and Q give "the
  // settings B and Q have no effect".
  const std::string text =
      "queltrix: " + std::string(settings.size() == 1 ? "the setting " : "the settings ") +
      listed(settings) + (settings.size() == 1 ? " has" : " have") +
      " no effect; the letters that have one are " + listed(letters_with_effect()) +
      std::string(LINE_END);
  tell_at_terminal(run, text);
}

void hint_at_whole_names(Run& run) {
  // There is no hint where whole names are already in force or the name is empty, as the setting
  // would not help there.
  if (run.error_number != ERROR_BAD_NAME || run.naming->form == NameForm::whole ||
      used_text(run.area.FILE_NAME).empty()) {
    return;
  }
  tell_at_terminal(run,
                   "queltrix: not an 8.3 name; (+F) takes names as the host has them: long,"
                   " with blanks, periods anywhere, any script\r\n");
}

}  // namespace queltrix
