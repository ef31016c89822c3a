#include "identify/markup_rules.h"

#include <string_view>

#include "shared/letters.h"
#include "shared/utf8.h"

namespace queltrix::markup_rules {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t npos = std::string_view::npos;

// What closes a tag's name: a blank, > or /.
constexpr bool closes_name(char c) {
  return is_blank_tab_or_line_end(c) || c == '>' || c == '/';
}

constexpr std::string_view HTML_TYPE = "<!DOCTYPE html";  // letters in any case

// Markup read a character at a time after its mark: UTF-8 (or ASCII) as it
// is, UTF-16 as the low byte of each unit whose high byte is zero.
class Markup {
 public:
  explicit Markup(std::string_view text, bool utf16_too) : text_(text) {
    if (text.starts_with(UTF8_MARK)) {
      start_ = UTF8_MARK.size();
    } else if (utf16_too && text.starts_with("\xFF\xFE")) {
      start_ = 2, step_ = 2, low_ = 0;
    } else if (utf16_too && text.starts_with("\xFE\xFF")) {
      start_ = 2, step_ = 2, low_ = 1;
    }
  }

  // The i-th character; 0 past the end or at a unit that is no one byte.
  char operator[](std::size_t i) const {
    const std::size_t unit = start_ + i * step_;
    if (unit + step_ > text_.size() || (step_ == 2 && text_[unit + 1 - low_] != '\0')) {
      return '\0';
    }
    return text_[unit + low_];
  }
  // The position from 1 of the i-th character's first byte.
  std::size_t position(std::size_t i) const { return start_ + i * step_ + 1; }
  // The span of n characters from the i-th.
  Span span(std::size_t i, std::size_t n) const {
    return {position(i), position(i + n - 1) + step_ - 1};
  }
  bool letters_at(std::size_t i, std::string_view word) const {
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (upper_case((*this)[i + k]) != upper_case(word[k])) {
        return false;
      }
    }
    return true;
  }
  // From i, the first place that is no blank.
  std::size_t past_blanks(std::size_t i) const {
    while (is_blank_tab_or_line_end((*this)[i])) {
      ++i;
    }
    return i;
  }
  // From i, the first place past blanks and closed comments; npos where a
  // comment is not closed within what was read.
  std::size_t past_comments(std::size_t i) const {
    for (i = past_blanks(i); letters_at(i, "<!--"); i = past_blanks(i)) {
      std::size_t end = i + 4;
      while (!letters_at(end, "-->")) {
        if ((*this)[end] == '\0') {
          return npos;
        }
        ++end;
      }
      i = end + 3;
    }
    return i;
  }
  // Whether HTML's document type, closed by a blank or >, stands at i.
  bool html_type_at(std::size_t i) const {
    const char after = (*this)[i + HTML_TYPE.size()];
    return letters_at(i, HTML_TYPE) && (is_blank_tab_or_line_end(after) || after == '>');
  }
  // Whether a tag <name, closed by a blank, > or /, stands at i.
  bool tag_at(std::size_t i, std::string_view name) const {
    return (*this)[i] == '<' && letters_at(i + 1, name) &&
           closes_name((*this)[i + 1 + name.size()]);
  }

 private:
  std::string_view text_;
  std::size_t start_ = 0;
  std::size_t step_ = 1;
  std::size_t low_ = 0;
};

// After an XML declaration, the first markup that is no comment or
// processing instruction (nor, with skip_type, the document type); npos
// where none is within what was read.
std::size_t after_prolog(std::string_view text, bool skip_type) {
  std::size_t at = text.find("?>");
  if (at == npos) {
    return npos;
  }
  for (at += 2;;) {
    at = text.find('<', at);
    if (at == npos) {
      return npos;
    }
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("<!--")) {
      const auto end = text.find("-->", at + 4);
      at = end == npos ? text.size() : end + 3;
    } else if (rest.starts_with("<?") || (skip_type && rest.starts_with("<!"))) {
      const auto end = text.find('>', at + 2);
      at = end == npos ? text.size() : end + 1;
    } else {
      return at;
    }
  }
}

}  // namespace

Span xml_declaration(std::span<const char> block) {
  return text_of(block).starts_with("<?xml") && is_blank_tab_or_line_end(block[5]) ? Span{1, 5}
                                                                                   : Span{};
}

Span root_under_declaration(std::span<const char> block, std::string_view name) {
  const std::string_view text = text_of(block);
  const std::size_t at = after_prolog(text, true);
  if (at == npos || !Markup(text.substr(at), false).tag_at(0, name)) {
    return {};
  }
  return {at + 1, at + 1 + name.size()};
}

Span root_first_named(std::span<const char> block, std::string_view name) {
  const Markup markup(text_of(block), false);
  const std::size_t at = markup.past_blanks(0);
  return markup.tag_at(at, name) ? markup.span(at, name.size() + 1) : Span{};
}

Span html_start(std::span<const char> block) {
  const Markup markup(text_of(block), true);
  const std::size_t first = markup.past_blanks(0);
  const std::size_t at = markup.past_comments(first);
  if (at == npos) {
    return {};
  }
  if (markup.html_type_at(at)) {
    return markup.span(at, HTML_TYPE.size());
  }
  for (const std::string_view name : {"html"sv, "head"sv, "body"sv, "frameset"sv}) {
    if (markup.tag_at(at, name)) {
      return markup.span(at, name.size() + 1);
    }
  }
  return {};
}

Span svg_start(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const Markup markup(text, false);
  std::size_t at = markup.past_comments(0);
  if (at != npos && markup.letters_at(at, "<!DOCTYPE svg")) {
    while (markup[at] != '>' && markup[at] != '\0') {
      ++at;
    }
    at = markup[at] == '>' ? markup.past_comments(at + 1) : npos;
  }
  if (at == npos || !markup.letters_at(at, "<svg")) {
    return {};
  }
  // Then blanks and an attribute's name and =, or the tag's end.
  std::size_t next = at + 4;
  const bool blank = is_blank_tab_or_line_end(markup[next]);
  next = markup.past_blanks(next);
  if (markup[next] == '>' || (markup[next] == '/' && markup[next + 1] == '>')) {
    return markup.span(at, 4);
  }
  const std::size_t name = next;
  while (is_letter(markup[next]) || is_digit(markup[next]) || markup[next] == ':' ||
         markup[next] == '-' || markup[next] == '_') {
    ++next;
  }
  next = markup.past_blanks(next);
  return blank && next > name && markup[next] == '=' ? markup.span(at, 4) : Span{};
}

Span xhtml_root(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const std::size_t at = after_prolog(text, false);
  if (at != npos && Markup(text.substr(at), false).html_type_at(0)) {
    return {at + 1, at + HTML_TYPE.size()};
  }
  return root_under_declaration(block, "html");
}

}  // namespace queltrix::markup_rules
