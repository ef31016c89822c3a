// Rules of the extended table for formats that are text: markup, scripts,
// mail, keys and certificates, subtitles, and plain text last of all. Each
// returns the positions that decided, from 1; none where it does not match.
#pragma once

#include <span>
#include <string_view>

#include "identify/extended_table.h"

namespace queltrix::text_rules {

// HTML at the start: <!DOCTYPE html or <html, or <head, <body or <frameset,
// each closed by a blank, > or /, after an optional mark (UTF-8, or UTF-16
// in either order), blanks and closed comments.
Span html_start(std::span<const char> header);
// SVG without a declaration: <svg and an attribute or the tag's end, after
// an optional UTF-8 mark, blanks, closed comments and a document type.
Span svg_start(std::span<const char> header);
// KML or GPX without a declaration: its root element first.
Span kml_start(std::span<const char> header);
Span gpx_start(std::span<const char> header);

// Under an XML declaration: what the root element says.
Span svg_root(std::span<const char> header);
Span xhtml_root(std::span<const char> header);
Span kml_root(std::span<const char> header);
Span gpx_root(std::span<const char> header);

// A first line #! naming its interpreter, directly or through env.
Span shell_script(std::span<const char> header);
Span python_script(std::span<const char> header);
Span perl_script(std::span<const char> header);
Span ruby_script(std::span<const char> header);
Span php_script(std::span<const char> header);
Span node_script(std::span<const char> header);

// A saved web page, and a mail message by its header lines.
Span saved_web_page(std::span<const char> header);
Span mail_message(std::span<const char> header);

// An armoured block: -----BEGIN label----- and a line end; the label decides.
Span pem_certificate(std::span<const char> header);
Span pem_private_key(std::span<const char> header);
Span pem_request(std::span<const char> header);
Span pem_revocations(std::span<const char> header);
Span pem_pkcs7(std::span<const char> header);
Span pem_public(std::span<const char> header);
Span pgp_armour(std::span<const char> header);

// A subtitle file's first cue.
Span srt_cue(std::span<const char> header);

// Netpbm pictures: the magic, then width and height.
Span pbm_picture(std::span<const char> header);
Span pgm_picture(std::span<const char> header);
Span ppm_picture(std::span<const char> header);

// A drawing exchange file: group code 0 SECTION, group code 2 and a
// section's name.
Span dxf_section(std::span<const char> header);

// A FITS file's first card: SIMPLE = T.
Span fits_card(std::span<const char> header);

// The whole first block is text: printable characters, blanks, tabs and line
// ends, in valid UTF-8 or in UTF-16 after its mark, with a line end and
// something besides blanks.
Span plain_text(std::span<const char> block);

}  // namespace queltrix::text_rules
