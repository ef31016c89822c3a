#include "identify/text_rules.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "identify/header_numbers.h"
#include "shared/letters.h"
#include "shared/utf8.h"

namespace queltrix::text_rules {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t npos = std::string_view::npos;

constexpr bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What closes a tag's name: a blank, > or /.
constexpr bool closes_name(char c) {
  return is_blank(c) || c == '>' || c == '/';
}

constexpr std::size_t utf8_mark(std::string_view text) {
  return text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
}

constexpr std::string_view HTML_TYPE = "<!DOCTYPE html";  // letters in any case

// Markup read a character at a time after its mark: UTF-8 (or ASCII) as it
// is, UTF-16 as the low byte of each unit whose high byte is zero.
class Markup {
 public:
  explicit Markup(std::string_view text, bool utf16_too) : text_(text) {
    if (text.starts_with("\xEF\xBB\xBF")) {
      start_ = 3;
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
    while (is_blank((*this)[i])) {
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
    return letters_at(i, HTML_TYPE) && (is_blank(after) || after == '>');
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

// ---- the first line of a script ---------------------------------------------

struct Word {
  std::string_view text;
  std::size_t at = 0;  // from 0
};

// The next word of the line from at; empty where the line ends first, or
// where the word is not closed within what was read.
Word next_word(std::string_view line, std::size_t at, bool closed_by_end) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
    ++at;
  }
  const std::size_t end = line.find_first_of(" \t", at);
  if (end == npos && !closed_by_end) {
    return {};
  }
  return {line.substr(at, end == npos ? npos : end - at), at};
}

Interpreter interpreter_named(std::string_view name) {
  struct Known {
    std::string_view name;
    Interpreter interpreter;
  };
  static constexpr Known KNOWN[] = {
      {"sh", Interpreter::shell},       {"bash", Interpreter::shell},
      {"dash", Interpreter::shell},     {"ksh", Interpreter::shell},
      {"zsh", Interpreter::shell},      {"python", Interpreter::python},
      {"python2", Interpreter::python}, {"python3", Interpreter::python},
      {"perl", Interpreter::perl},      {"ruby", Interpreter::ruby},
      {"php", Interpreter::php},        {"node", Interpreter::node},
      {"nodejs", Interpreter::node},
  };
  for (const Known& known : KNOWN) {
    if (known.name == name) {
      return known.interpreter;
    }
  }
  return Interpreter::none;
}

struct FirstLine {
  Interpreter interpreter = Interpreter::none;
  Span span;
};

// #!, blanks, a path whose last part names the interpreter, or env with its
// options and settings and then the interpreter; the line must end within
// what was read, so that no name is cut.
FirstLine script_interpreter(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const std::size_t end = text.find_first_of("\r\n");
  if (!text.starts_with("#!") || end == npos) {
    return {};
  }
  const std::string_view line = text.substr(0, end);
  Word word = next_word(line, 2, true);
  const auto last_part = [](std::string_view path) { return path.substr(path.rfind('/') + 1); };
  if (last_part(word.text) == "env") {
    do {
      word = next_word(line, word.at + word.text.size(), true);
    } while (!word.text.empty() && (word.text.starts_with('-') || word.text.find('=') != npos));
  }
  const std::string_view name = last_part(word.text);
  if (name.empty()) {
    return {};
  }
  return {interpreter_named(name), {1, word.at + word.text.size()}};
}

// ---- mail --------------------------------------------------------------------

// The complete lines of what was read, without their line ends.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  std::optional<std::string_view> next() {
    const std::size_t end = text_.find('\n', at_);
    if (end == npos) {
      return std::nullopt;
    }
    std::string_view line = text_.substr(at_, end - at_);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    at_ = end + 1;
    return line;
  }
  std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// A header field's line: a name of printable characters, then a colon.
bool header_field(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == npos) {
    return false;
  }
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return c > ' ' && c < 0x7F; });
}

bool folded(std::string_view line) {
  return line.starts_with(' ') || line.starts_with('\t');
}

bool starts_with_any(std::string_view line, std::span<const std::string_view> starts) {
  return std::any_of(starts.begin(), starts.end(),
                     [&](std::string_view start) { return starts_with_letters(line, start); });
}

// The fields a delivery writes first, as it stamps the message.
constexpr std::string_view TRACE_STARTS[] = {"Return-Path: <", "Received: from ", "Received: by ",
                                             "Delivered-To: ", "X-Original-To: "};
constexpr std::string_view MESSAGE_FIELDS[] = {
    "From:",        "To:",           "Cc:",           "Subject:",  "Date:",
    "Message-ID:",  "MIME-Version:", "Content-Type:", "Reply-To:", "Sender:",
    "In-Reply-To:", "References:",   "Return-Path:",  "Received:", "Content-Transfer-Encoding:",
    "X-Mailer:",    "User-Agent:"};

// A header of field lines and folds to its blank line or to the end of what
// was read: a first trace field and at least one more line, or three known
// message fields in a row.
Span mail_header(std::string_view text) {
  Lines lines(text);
  const auto first = lines.next();
  if (!first) {
    return {};
  }
  const bool traced = starts_with_any(*first, TRACE_STARTS);
  // Known fields are counted from the first line until a field that is not.
  bool counting = starts_with_any(*first, MESSAGE_FIELDS);
  std::size_t known = counting ? 1 : 0;
  std::size_t more = 0;
  std::size_t end = lines.at();
  while (const auto line = lines.next()) {
    if (line->empty()) {
      break;
    }
    if (!folded(*line) && !header_field(*line)) {
      return {};
    }
    ++more;
    if (counting && !folded(*line)) {
      counting = starts_with_any(*line, MESSAGE_FIELDS);
      known += counting ? 1 : 0;
    }
    end = lines.at();
  }
  return (traced && more >= 1) || known >= 3 ? Span{1, end} : Span{};
}

// ---- armoured blocks -----------------------------------------------------------

struct ArmourLabel {
  std::string_view label;
  Armour armour;
};
constexpr ArmourLabel ARMOUR_LABELS[] = {
    {"CERTIFICATE", Armour::certificate},
    {"TRUSTED CERTIFICATE", Armour::certificate},
    {"X509 CERTIFICATE", Armour::certificate},
    {"PRIVATE KEY", Armour::private_key},
    {"ENCRYPTED PRIVATE KEY", Armour::private_key},
    {"RSA PRIVATE KEY", Armour::private_key},
    {"DSA PRIVATE KEY", Armour::private_key},
    {"EC PRIVATE KEY", Armour::private_key},
    {"CERTIFICATE REQUEST", Armour::request},
    {"NEW CERTIFICATE REQUEST", Armour::request},
    {"X509 CRL", Armour::revocations},
    {"PKCS7", Armour::pkcs7},
    {"PUBLIC KEY", Armour::public_key},
    {"RSA PUBLIC KEY", Armour::public_key},
    {"DH PARAMETERS", Armour::public_key},
    {"DSA PARAMETERS", Armour::public_key},
    {"EC PARAMETERS", Armour::public_key},
    {"PGP PUBLIC KEY BLOCK", Armour::pgp},
    {"PGP PRIVATE KEY BLOCK", Armour::pgp},
    {"PGP MESSAGE", Armour::pgp},
    {"PGP SIGNATURE", Armour::pgp},
    {"PGP SIGNED MESSAGE", Armour::pgp},
};

// ---- numbers in text -----------------------------------------------------------

// The count of the digits from at; 0 where there are fewer than min or more
// than max.
std::size_t digits_at(std::string_view text, std::size_t at, std::size_t min, std::size_t max) {
  std::size_t count = 0;
  while (at + count < text.size() && is_digit(text[at + count]) && count <= max) {
    ++count;
  }
  return count >= min && count <= max ? count : 0;
}

// HH:MM:SS,mmm from at; its length, or 0.
std::size_t subtitle_time(std::string_view text, std::size_t at) {
  constexpr std::string_view SHAPE = "00:00:00,000";
  if (at + SHAPE.size() > text.size()) {
    return 0;
  }
  for (std::size_t i = 0; i < SHAPE.size(); ++i) {
    const char c = text[at + i];
    if (SHAPE[i] == '0' ? !is_digit(c) : c != SHAPE[i]) {
      return 0;
    }
  }
  return SHAPE.size();
}

// Netpbm: after the magic, blanks and comments between the numbers.
std::size_t past_netpbm_blanks(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    if (is_blank(text[at])) {
      ++at;
    } else if (text[at] == '#') {
      const std::size_t end = text.find_first_of("\r\n", at);
      at = end == npos ? text.size() : end;
    } else {
      break;
    }
  }
  return at;
}

// ---- plain text -----------------------------------------------------------------

constexpr bool printable(std::uint32_t code) {
  return (code >= 0x20 && code != 0x7F && (code < 0x80 || code > 0x9F)) || code == '\t' ||
         code == '\n' || code == '\r';
}

// What the text holds: whether every character is printable, and whether a
// line end and something besides blanks are among them.
struct TextSeen {
  bool line_end = false;
  bool besides_blanks = false;
  void add(std::uint32_t code) {
    line_end = line_end || code == '\n' || code == '\r';
    besides_blanks = besides_blanks || !(code == ' ' || code == '\t' || code == '\n' ||
                                         code == '\r' || code == 0xFEFF);
  }
  bool enough() const { return line_end && besides_blanks; }
};

// Whether the first bytes of a UTF-8 sequence of this length, cut by the
// block's end, can begin a valid character: their continuation bytes are
// such, and some code point in reach is neither too small for the length, a
// surrogate nor past the last one.
bool begins_a_character(std::string_view cut, std::size_t length, std::uint32_t lead_bits,
                        std::uint32_t least) {
  std::uint32_t low = lead_bits;
  std::uint32_t high = lead_bits;
  for (std::size_t k = 1; k < length; ++k) {
    std::uint32_t bits_low = 0x00;
    std::uint32_t bits_high = 0x3F;
    if (k < cut.size()) {
      const auto next = static_cast<unsigned char>(cut[k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      bits_low = bits_high = next & 0x3F;
    }
    low = low << 6 | bits_low;
    high = high << 6 | bits_high;
  }
  low = std::max(low, least);
  high = std::min<std::uint32_t>(high, 0x10FFFF);
  const bool only_surrogates = low >= 0xD800 && high <= 0xDFFF;
  return low <= high && !only_surrogates;
}

// Valid UTF-8; in a full block the block's end may cut a character that the
// bytes it keeps can begin.
bool utf8_text(std::string_view text, bool full_block, TextSeen& seen) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
      length = 1, code = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    if (at + length > text.size()) {
      return full_block && begins_a_character(text.substr(at), length, code, least);
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) {
        return false;
      }
      code = code << 6 | (next & 0x3F);
    }
    if (code < least || code > 0x10FFFF || is_high_surrogate(code) || is_low_surrogate(code) ||
        !printable(code)) {
      return false;
    }
    seen.add(code);
    at += length;
  }
  return true;
}

bool utf16_text(std::string_view text, bool big_endian, TextSeen& seen) {
  if (text.size() % 2 != 0) {
    return false;
  }
  const auto unit = [&](std::size_t at) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(text[at]);
    const auto b = static_cast<unsigned char>(text[at + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t at = 0; at < text.size(); at += 2) {
    std::uint32_t code = unit(at);
    if (is_high_surrogate(code)) {
      if (at + 2 >= text.size()) {
        return true;  // cut by the block's end
      }
      const std::uint32_t low = unit(at + 2);
      if (!is_low_surrogate(low)) {
        return false;
      }
      code = code_point_of(code, low);
      at += 2;
    } else if (is_low_surrogate(code) || !printable(code)) {
      return false;
    }
    seen.add(code);
  }
  return true;
}

constexpr std::size_t BLOCK_SIZE = 4096;

}  // namespace

Span root_named(std::span<const char> header, std::string_view name) {
  const std::string_view text = text_of(header);
  const std::size_t at = after_prolog(text, true);
  if (at == npos || !Markup(text.substr(at), false).tag_at(0, name)) {
    return {};
  }
  return {at + 1, at + 1 + name.size()};
}

// A root element first, after an optional UTF-8 mark and blanks.
Span root_first(std::span<const char> header, std::string_view name) {
  const Markup markup(text_of(header), false);
  const std::size_t at = markup.past_blanks(0);
  return markup.tag_at(at, name) ? markup.span(at, name.size() + 1) : Span{};
}

Span script_naming(std::span<const char> header, Interpreter wanted) {
  const FirstLine line = script_interpreter(header);
  return line.interpreter == wanted ? line.span : Span{};
}

Span armoured(std::span<const char> header, Armour wanted) {
  const std::string_view text = text_of(header);
  constexpr std::string_view BEGIN = "-----BEGIN ";
  if (!text.starts_with(BEGIN)) {
    return {};
  }
  const std::size_t close = text.find("-----", BEGIN.size());
  if (close == npos || close + 5 >= text.size() ||
      (text[close + 5] != '\r' && text[close + 5] != '\n')) {
    return {};
  }
  const std::string_view label = text.substr(BEGIN.size(), close - BEGIN.size());
  for (const ArmourLabel& known : ARMOUR_LABELS) {
    if (known.label == label) {
      return known.armour == wanted ? Span{1, close + 5} : Span{};
    }
  }
  return {};
}

Span netpbm_picture(std::span<const char> header, char plain, char raw) {
  const std::string_view text = text_of(header);
  if (text.size() < 3 || text[0] != 'P' || (text[1] != plain && text[1] != raw) ||
      !(is_blank(text[2]) || text[2] == '#')) {
    return {};
  }
  std::size_t at = past_netpbm_blanks(text, 2);
  const std::size_t width = digits_at(text, at, 1, 7);
  if (width == 0) {
    return {};
  }
  at = past_netpbm_blanks(text, at + width);
  const std::size_t height = digits_at(text, at, 1, 7);
  if (height == 0) {
    return {};
  }
  at += height;
  if (plain != '1') {  // grey and colour pictures give their largest value
    at = past_netpbm_blanks(text, at);
    const std::size_t largest = digits_at(text, at, 1, 5);
    if (largest == 0 || std::stoul(std::string(text.substr(at, largest))) > 65535) {
      return {};
    }
    at += largest;
  }
  if (at >= text.size() || !is_blank(text[at])) {
    return {};
  }
  // A plain picture's samples are digits: prose that opens like one is not.
  if (text[1] == plain &&
      text.find_first_not_of("0123456789 \t\r\n", past_netpbm_blanks(text, at)) != npos) {
    return {};
  }
  return {1, at};
}

Span html_start(std::span<const char> header) {
  const Markup markup(text_of(header), true);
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

Span svg_start(std::span<const char> header) {
  const std::string_view text = text_of(header);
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
  const bool blank = is_blank(markup[next]);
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

Span xhtml_root(std::span<const char> header) {
  const std::string_view text = text_of(header);
  const std::size_t at = after_prolog(text, false);
  if (at != npos && Markup(text.substr(at), false).html_type_at(0)) {
    return {at + 1, at + HTML_TYPE.size()};
  }
  return root_named(header, "html");
}

Span saved_web_page(std::span<const char> header) {
  const std::string_view text = text_of(header);
  return text.starts_with("From: <Saved by ") ? Span{1, 16} : Span{};
}

Span mail_message(std::span<const char> header) {
  return mail_header(text_of(header));
}

Span srt_cue(std::span<const char> header) {
  const std::string_view text = text_of(header);
  std::size_t at = utf8_mark(text);
  while (at < text.size() && (text[at] == '\r' || text[at] == '\n')) {
    ++at;
  }
  const std::size_t first = at;
  const std::size_t number = digits_at(text, at, 1, 6);
  if (number == 0) {
    return {};
  }
  at += number;
  if (text.substr(at).starts_with("\r\n")) {
    at += 2;
  } else if (text.substr(at).starts_with("\n")) {
    at += 1;
  } else {
    return {};
  }
  const std::size_t start = subtitle_time(text, at);
  if (start == 0 || text.substr(at + start, 5) != " --> ") {
    return {};
  }
  const std::size_t end = subtitle_time(text, at + start + 5);
  return end == 0 ? Span{} : Span{first + 1, at + start + 5 + end};
}

Span dxf_section(std::span<const char> header) {
  Lines lines(text_of(header));
  const auto trimmed = [](std::optional<std::string_view> line) -> std::string_view {
    if (!line) {
      return "-";  // no line: matches nothing below
    }
    const std::size_t first = line->find_first_not_of(' ');
    return first == npos ? std::string_view{} : line->substr(first);
  };
  static constexpr std::string_view SECTIONS[] = {"HEADER",   "CLASSES", "TABLES",        "BLOCKS",
                                                  "ENTITIES", "OBJECTS", "THUMBNAILIMAGE"};
  if (trimmed(lines.next()) != "0" || trimmed(lines.next()) != "SECTION" ||
      trimmed(lines.next()) != "2") {
    return {};
  }
  const std::string_view name = trimmed(lines.next());
  return std::find(std::begin(SECTIONS), std::end(SECTIONS), name) != std::end(SECTIONS)
             ? Span{1, lines.at()}
             : Span{};
}

Span fits_card(std::span<const char> header) {
  const std::string_view text = text_of(header);
  constexpr std::size_t VALUE_COLUMN = 30;  // a logical value's fixed place
  if (!text.starts_with("SIMPLE  =") || text.size() <= VALUE_COLUMN) {
    return {};
  }
  const std::size_t t = text.find_first_not_of(' ', 9);
  if (t == npos) {
    return {};
  }
  const bool closed = t + 1 == text.size() || text[t + 1] == ' ' || text[t + 1] == '/';
  return t + 1 == VALUE_COLUMN && text[t] == 'T' && closed ? Span{1, VALUE_COLUMN} : Span{};
}

Span plain_text(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const bool full = text.size() == BLOCK_SIZE;
  TextSeen seen;
  bool valid = false;
  if (text.starts_with("\xFF\xFE")) {
    valid = utf16_text(text.substr(2), false, seen);
  } else if (text.starts_with("\xFE\xFF")) {
    valid = utf16_text(text.substr(2), true, seen);
  } else {
    valid = utf8_text(text.substr(utf8_mark(text)), full, seen);
  }
  return valid && seen.enough() ? Span{1, text.size()} : Span{};
}

}  // namespace queltrix::text_rules
