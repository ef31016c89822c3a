// What identification decided, and the lines that say why.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "identify/extended_table.h"
#include "run/data_area.h"
#include "run/run.h"

namespace queltrix {

struct Verdict {
  std::string_view extension = {};  // empty: no match
  Span span = {};                   // the positions that decided the container
  bool still_image = false;         // matched an entry that gives no verdict at all
  // No verdict for a file known for what it is: why it gets none.
  std::string_view without_verdict = {};
  SizeRule size_rule = nullptr;
  // A refined verdict: the container it was found as, and what told the
  // specific format.
  std::string_view container = {};
  std::string_view refined_by = {};
};

// The eight signatures, on the record; when none matches and the extended
// table is asked for, its entries, on the first block where the capture kept
// it (else on the record), and a compound document's directory; under the
// extended table a container's verdict is then refined to the specific
// format it holds. Formats whose extension passes three letters are named
// only where the run's names take long extensions. A match puts its
// extension into NEW_EXT.
Verdict identify_header(DataArea& area, bool extended, bool long_extensions = false,
                        const BeyondTheRecord& beyond = {});

// What the extended table reads: the first block where it was kept, else the
// record. The why line's positions are in it.
std::span<const char> evidence_of(const DataArea& area, const BeyondTheRecord& beyond);

// The extensions users give the format of this extension, lower case, blank
// between.
std::string_view aliases_of(std::string_view extension);

// Whether a verdict can give the extension: one of the eight's, or one the
// extended table gives.
bool verdict_extension(std::string_view extension);

// Which positions decided and their bytes in hex; for no match the first 12
// bytes, or that the file is empty. Where the extended table was not tried,
// no match ends with how many more formats it would try, and shows fewer
// bytes to make room.
std::string why_line(const Verdict& verdict, std::span<const char> header, bool record_read,
                     bool extended_tried);

// For formats that declare their own size: the declared size against the
// file's real size. None for other formats.
std::optional<std::string> size_line(const Verdict& verdict, std::span<const char> header,
                                     std::uint64_t real_size);

}  // namespace queltrix
