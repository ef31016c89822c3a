/*
 * Looks at what a finished run left behind, its FILE_NAME field and its error number, and from
 * that decides whether one fixed text goes to standard error. It sets nothing in the run, so it
 * has to be called once those two fields are final.
 */
#include "sequence/usage.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "run/errors.h"
#include "run/fields.h"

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

bool asks_for_usage(const Run& run) {
  const std::string_view name = used_text(run.area.FILE_NAME);
  if (name.empty()) {
    // An empty name is enough by itself, whatever the error number.
    return true;
  }
  static constexpr std::array<std::string_view, 4> ASKING = {"--help", "-h", "-?", "/?"};
  const bool asking = std::find(ASKING.begin(), ASKING.end(), name) != ASKING.end();
  // The word alone does not count: if a file named -h was found, the error number is another one
  // and no text appears.
  return asking && run.error_number == ERROR_FILE_NOT_FOUND;
}

}  // namespace

void offer_usage(Run& run) {
  if (asks_for_usage(run) && run.os.stderr_is_terminal()) {
    run.os.write_stderr(USAGE.data(), USAGE.size());
  }
}

}  // namespace queltrix
