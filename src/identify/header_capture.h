// Getting the first 80-byte record of the named file into HEADER (the name
// in FILE_NAME, or a whole name the name rules have resolved); under the
// extended table also keeping the rest of its first block and a compound
// document's first directory sector.
#pragma once

#include <cstdint>

#include "identify/name_rules.h"
#include "run/errors.h"
#include "run/run.h"

namespace queltrix {

// The name INFILE is opened under: FILE_NAME up to its first space or NUL, at
// most NAME_LIMIT characters.
std::string_view open_name_text(const DataArea& area);

// Opens INFILE under FILE_NAME, reads its first record into HEADER when there
// is one, and closes it. Fatal failures end the run with the run-error message.
// Returns whether the run goes on.
bool CAPTURE_HEADER(Run& run);

// The same capture of a name already resolved.
bool capture_resolved(Run& run, const Resolution& resolved);

}  // namespace queltrix
