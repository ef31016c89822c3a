// Rules of the extended table for markup: HTML, SVG, and XML by its root
// element. Each returns the positions that decided, from 1; none where it
// does not match.
#pragma once

#include <span>
#include <string_view>

#include "identify/header_numbers.h"

namespace queltrix::markup_rules {

// An XML declaration: <?xml and a blank or a line end.
Span xml_declaration(std::span<const char> block);

// HTML at the start: <!DOCTYPE html or <html, or <head, <body or <frameset,
// each closed by a blank, > or /, after an optional mark (UTF-8, or UTF-16
// in either order), blanks and closed comments.
Span html_start(std::span<const char> block);
// SVG without a declaration: <svg and an attribute or the tag's end, after
// an optional UTF-8 mark, blanks, closed comments and a document type.
Span svg_start(std::span<const char> block);

// A root element first, after an optional UTF-8 mark and blanks (KML or GPX
// without a declaration).
Span root_first_named(std::span<const char> block, std::string_view name);
template <FixedText name>
Span root_first(std::span<const char> block) {
  return root_first_named(block, name.view());
}

// Under an XML declaration: the root element, after comments, processing
// instructions and a document type; XHTML also by its document type.
Span root_under_declaration(std::span<const char> block, std::string_view name);
template <FixedText name>
Span root_named(std::span<const char> block) {
  return root_under_declaration(block, name.view());
}
Span xhtml_root(std::span<const char> block);

}  // namespace queltrix::markup_rules
