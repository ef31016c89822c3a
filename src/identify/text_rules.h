// Rules of the extended table for formats that are text: PostScript, scripts,
// mail, keys and certificates, cards and calendars, subtitles, Netpbm
// pictures, drawing exchange files and FITS cards. Each returns the
// positions that decided, from 1; none where it does not match. A family's
// rule takes what tells its members apart as a template argument.
#pragma once

#include <span>
#include <string_view>

#include "identify/header_numbers.h"

namespace queltrix::text_rules {

// PostScript: an EPS by its first line's EPSF-, and PostScript's own mark
// after %!.
Span eps_comment_line(std::span<const char> block);
Span postscript_mark(std::span<const char> block);

// A PHP script: <?php and a blank or a line end.
Span php_open(std::span<const char> block);

// A first line #! naming its interpreter, directly or through env.
enum class Interpreter {
  none,
  shell,
  c_shell,
  korn_shell,
  z_shell,
  fish,
  python,
  perl,
  ruby,
  php,
  node
};
Span script_naming(std::span<const char> block, Interpreter wanted);
template <Interpreter wanted>
Span script(std::span<const char> block) {
  return script_naming(block, wanted);
}

// A saved web page, and a mail message by its header lines.
Span saved_web_page(std::span<const char> block);
Span mail_message(std::span<const char> block);

// An armoured block: -----BEGIN label----- and a line end; the label decides.
enum class Armour { none, certificate, private_key, request, revocations, pkcs7, public_key, pgp };
Span armoured(std::span<const char> block, Armour wanted);
template <Armour wanted>
Span armour(std::span<const char> block) {
  return armoured(block, wanted);
}

// A vCard, and a calendar of the version given.
Span vcard_start(std::span<const char> block);
Span calendar_version(std::span<const char> block, std::string_view version);
template <FixedText version>
Span calendar(std::span<const char> block) {
  return calendar_version(block, version.view());
}

// A subtitle file's first cue.
Span srt_cue(std::span<const char> block);

// Netpbm pictures: the magic (its plain or raw digit), then width and height.
Span netpbm_picture(std::span<const char> block, char plain, char raw);
template <char plain, char raw>
Span netpbm(std::span<const char> block) {
  return netpbm_picture(block, plain, raw);
}

// A drawing exchange file: group code 0 SECTION, group code 2 and a
// section's name.
Span dxf_section(std::span<const char> block);

// A FITS file's first card: SIMPLE = T.
Span fits_card(std::span<const char> block);

// A PDF whose header comes after leading lines, where its readers take it:
// %PDF- and a version at the start of a line within the first 1,024 bytes,
// after lines that are blank or comments (%).
Span late_pdf_header(std::span<const char> block);

// A header that opens with start after leading blanks and line ends (and an
// optional UTF-8 mark), which its readers pass over; the row's rule, where it
// has one, reads the block from the header on.
Span after_blank_lines_of(std::span<const char> block, std::string_view start, HeaderRule rule);
template <FixedText start, HeaderRule rule = nullptr>
Span after_blank_lines(std::span<const char> block) {
  return after_blank_lines_of(block, start.view(), rule);
}

}  // namespace queltrix::text_rules
