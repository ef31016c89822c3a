// Whether a verdict may give a name its extension: under the extended table
// and under whole names a verdict replaces only an extension it can prove
// wrong, and a name whose extension is right for the verdict's family is
// left alone. Plain lookups in the extension table: no host, no run.
#pragma once

#include <string>
#include <string_view>

#include "run/naming.h"

namespace queltrix {

// Why a name keeps what it has, or that it does not.
enum class NameKept {
  no,                      // the verdict's extension replaces the name's, or is appended
  has_its_extension,       // the verdict's own extension, or one its users give it
  in_family,               // .docx under ZIP: a format built on the verdict's
  whole_name_in_family,    // Makefile under TXT: the database names it whole
  text_without_extension,  // LICENSE, .bashrc under TXT: text needs no extension
  download_in_progress,    // .crdownload, .part: a browser is still writing it
  volume_of_a_set,         // archive.7z.001 under 7Z: a volume of a set
  version_number,          // libfoo.so.6 under SO: a version of the file
  may_be_in_family,        // .foo under ZIP: names nothing known, and ZIP is a family
};

struct KeptName {
  NameKept kept = NameKept::no;
  // The extension (without its period) or the whole name that decided, as
  // the name spells it.
  std::string_view named;
};

// The text after the period that ends the name's base: after the first
// period for 8.3 names; for whole names after the last one, where that period
// is neither the first character nor the last and the text looks like an
// extension (no blank, a letter, not too long). Empty when there is none.
std::string_view extension_of(std::string_view own_name, ExtensionAt at);

// What the rule says of a name (its last component) under a verdict's
// extension and the other extensions its users give the format.
KeptName keeps_its_name(std::string_view own_name, ExtensionAt at, std::string_view verdict,
                        std::string_view aliases);

// Why the name is left alone, as a line says it: ".docx is a ZIP format".
std::string kept_reason(const KeptName& kept, std::string_view verdict);

}  // namespace queltrix
