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
// A root element first, after an optional UTF-8 mark and blanks (KML or GPX
// without a declaration).
Span root_first(std::span<const char> header, std::string_view name);

// Under an XML declaration: the root element, after comments, processing
// instructions and a document type; XHTML also by its document type.
Span root_named(std::span<const char> header, std::string_view name);
Span xhtml_root(std::span<const char> header);

// A first line #! naming its interpreter, directly or through env.
enum class Interpreter { none, shell, python, perl, ruby, php, node };
Span script_naming(std::span<const char> header, Interpreter wanted);

// A saved web page, and a mail message by its header lines.
Span saved_web_page(std::span<const char> header);
Span mail_message(std::span<const char> header);

// An armoured block: -----BEGIN label----- and a line end; the label decides.
enum class Armour { none, certificate, private_key, request, revocations, pkcs7, public_key, pgp };
Span armoured(std::span<const char> header, Armour wanted);

// A subtitle file's first cue.
Span srt_cue(std::span<const char> header);

// Netpbm pictures: the magic (its plain or raw digit), then width and height.
Span netpbm_picture(std::span<const char> header, char plain, char raw);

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
