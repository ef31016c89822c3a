// What a name's extension says about the file's format: which formats each
// extension names and which formats are built on which, from the shared MIME
// database, media-types and libmagic's extension lists, made into a table by
// tools/make_extension_families.py. Plain lookups: no host, no run.
#pragma once

#include <cstddef>
#include <string_view>

namespace queltrix {

struct ExtensionRow;

// How a name's extension stands to a verdict.
enum class Standing {
  // It names the verdict's format or a format built on it: .docx under ZIP.
  in_family,
  // It names formats, none of them the verdict's or built on it: .pdf under
  // PNG, .heic under JPG.
  other_family,
  // Neither can be shown: it names no format with a known type, or the
  // verdict's extension has none.
  not_known,
};

// The most characters an extension has under whole names: the longest
// extension glob of the shared MIME database.
std::size_t longest_extension_length();

// Whether the text after a name's last period is an extension under whole
// names: no blank, at least one letter, at most longest_extension_length()
// characters. "00" of "10.00.00" and "2 final" of "v1.2 final" are none.
// Letters are A-Z and a-z: every database's extensions are written in them,
// and a last part in another script is no extension, so it stays whole.
bool looks_like_extension(std::string_view text);

// The facts of one extension (without its period, any case) or of one name
// matched whole, found by one lookup. A verdict's extension (ZIP, TXT, JPG)
// is looked up the same way.
class ExtensionFacts {
 public:
  // Some database names it as a format's extension.
  bool names_a_format() const;
  // It carries no format: a placeholder that recovery tools, copies and
  // downloads leave (CHK, DAT, BIN, TMP, $$$, BAK, OLD), or three digits
  // (FILE.000) where they are no volume of a set.
  bool is_placeholder() const;
  // A browser or downloader is still writing the file (.crdownload, .part).
  bool is_download_in_progress() const;
  // A volume of a set: three digits (archive.7z.001), or r, z or a and two
  // digits (.r00, .z01, .a01). Whether it is left alone depends on the name
  // before it, which the caller has.
  bool is_volume_number() const;
  // As a verdict's extension: whether other formats are built on the
  // verdict's format in number (TXT, XML, ZIP, EXE), so that an extension
  // that names nothing known may be one of them and is left alone. A
  // specific verdict (PNG, JPG, PDF) replaces such an extension.
  bool is_family_verdict() const;
  // Its first type (image/png), for a why line; empty when it has none.
  std::string_view type() const;

 private:
  friend ExtensionFacts facts_of_extension(std::string_view extension);
  friend ExtensionFacts facts_of_whole_name(std::string_view name);
  friend Standing standing_under(const ExtensionFacts& name, const ExtensionFacts& verdict);
  std::string_view text_;
  const ExtensionRow* row_ = nullptr;
};

ExtensionFacts facts_of_extension(std::string_view extension);
// A name without an extension that the shared MIME database matches whole
// (Makefile, COPYING, README*) has that type; names_a_format() is false for
// one it does not match.
ExtensionFacts facts_of_whole_name(std::string_view name);

// The same extension, in any case, is always in its own family.
Standing standing_under(const ExtensionFacts& name, const ExtensionFacts& verdict);

}  // namespace queltrix
