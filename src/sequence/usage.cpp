#include "sequence/usage.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "run/fields.h"
#include "sequence/terminal_notes.h"

namespace queltrix {
namespace {

// Each line carries its own CR LF, and the whole text goes out in one write by its size.
constexpr std::string_view USAGE =
    "Usage: queltrix [(+LETTERS)] NAME    give the file the extension of its content\r\n"
    "       queltrix (+L) [LIST]          every name of a list (else standard input)\r\n"
    "       queltrix (+U) [LOG]           undo the renames a batch's log records\r\n"
    "       queltrix (+F) NAME...         names as the host has them, any number\r\n"
    "Letters, in one group or several, as (+L+X) or (+L)(+X):\r\n"
    "  N  a dry run: say what would change, change nothing\r\n"
    "  W  say why a file was or was not recognised\r\n"
    "  X  try the extended table of formats after the eight\r\n"
    "  L  a batch: each name of the list, one line each, then a summary\r\n"
    "  U  undo what the log of a batch records, last line first\r\n"
    "  F  whole host names: long, with blanks, any script; extension replaced\r\n"
    "Exit status: 0 renamed, 1 not recognised, 2 not changed, 32 a run error,\r\n"
    "  150 interrupted; a batch: 0 when no name had a run error, else 32.\r\n"
    "Manual: man queltrix (on Windows queltrix.txt beside the program).\r\n";

// Whether the run was asked for usage: no name, or one of the words a person
// asks with (at a Windows console /? and -?, at a POSIX terminal --help and
// -h; each host takes them all) that the run could not read.
bool asks_for_usage(const Run& run) {
  const std::string_view name = used_text(run.area.FILE_NAME);
  static constexpr std::array<std::string_view, 4> ASKING = {"--help", "-h", "-?", "/?"};
  return name.empty() ||
         (run.error_number != 0 && std::find(ASKING.begin(), ASKING.end(), name) != ASKING.end());
}

// Whether no file of the name exists is the host's to say: Windows refuses a
// name with "?" outright (024), where POSIX finds no such file (013).
bool names_no_file(Run& run) {
  const std::string_view name = used_text(run.area.FILE_NAME);
  return name.empty() || !run.os.identity_of(name, NameForm::eight_three).has_value();
}

}  // namespace

void offer_usage(Run& run) {
  if (asks_for_usage(run) && run.os.stderr_is_terminal() && names_no_file(run)) {
    tell_at_terminal(run, USAGE);
  }
}

}  // namespace queltrix
