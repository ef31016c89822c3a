#include "identify/text_rules.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "run/data_area.h"
#include "shared/letters.h"
#include "shared/utf8.h"

namespace queltrix::text_rules {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t npos = std::string_view::npos;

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
      {"sh", Interpreter::shell},        {"bash", Interpreter::shell},
      {"dash", Interpreter::shell},      {"csh", Interpreter::c_shell},
      {"tcsh", Interpreter::c_shell},    {"ksh", Interpreter::korn_shell},
      {"mksh", Interpreter::korn_shell}, {"pdksh", Interpreter::korn_shell},
      {"zsh", Interpreter::z_shell},     {"fish", Interpreter::fish},
      {"python", Interpreter::python},   {"perl", Interpreter::perl},
      {"ruby", Interpreter::ruby},       {"php", Interpreter::php},
      {"node", Interpreter::node},       {"nodejs", Interpreter::node},
  };
  // A name may carry its version: python3.11, perl5.36, ksh93.
  const std::size_t version = name.find_last_not_of("0123456789.");
  const std::string_view bare = version == npos ? name : name.substr(0, version + 1);
  for (const Known& known : KNOWN) {
    if (known.name == bare) {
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
FirstLine script_interpreter(std::span<const char> block) {
  const std::string_view text = text_of(block);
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
    if (is_blank_tab_or_line_end(text[at])) {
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

}  // namespace

Span script_naming(std::span<const char> block, Interpreter wanted) {
  const FirstLine line = script_interpreter(block);
  return line.interpreter == wanted ? line.span : Span{};
}

Span armoured(std::span<const char> block, Armour wanted) {
  const std::string_view text = text_of(block);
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

Span netpbm_picture(std::span<const char> block, char plain, char raw) {
  const std::string_view text = text_of(block);
  if (text.size() < 3 || text[0] != 'P' || (text[1] != plain && text[1] != raw) ||
      !(is_blank_tab_or_line_end(text[2]) || text[2] == '#')) {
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
  if (at >= text.size() || !is_blank_tab_or_line_end(text[at])) {
    return {};
  }
  // A plain picture's samples are digits: prose that opens like one is not.
  if (text[1] == plain &&
      text.find_first_not_of("0123456789 \t\r\n", past_netpbm_blanks(text, at)) != npos) {
    return {};
  }
  return {1, at};
}

Span saved_web_page(std::span<const char> block) {
  const std::string_view text = text_of(block);
  return text.starts_with("From: <Saved by ") ? Span{1, 16} : Span{};
}

Span mail_message(std::span<const char> block) {
  return mail_header(text_of(block));
}

Span srt_cue(std::span<const char> block) {
  const std::string_view text = text_of(block);
  std::size_t at = utf8_mark_size(text);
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

Span dxf_section(std::span<const char> block) {
  Lines lines(text_of(block));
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

Span fits_card(std::span<const char> block) {
  const std::string_view text = text_of(block);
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

// "%!PS-Adobe-" opens every DSC PostScript file; an EPS says " EPSF-" later
// on the same first line.
Span eps_comment_line(std::span<const char> block) {
  const std::string_view text = text_of(block);
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  const auto at = line.find(" EPSF-", 11);
  return at == std::string_view::npos ? Span{} : Span{at + 1, at + 6};
}

// PostScript's own mark: %! then PS (%!PS-Adobe-3.0), or a line end, blank
// or tab. Anything else after %! is another language's comment (Octave's
// %!test, LaTeX's %!TEX root).
Span postscript_mark(std::span<const char> block) {
  if (block[2] == 'P' && block[3] == 'S') {
    return {1, 4};
  }
  const char after = block[2];
  return after == '\r' || after == '\n' || after == ' ' || after == '\t' ? Span{1, 3} : Span{};
}

// A vCard: after an optional UTF-8 mark, BEGIN:VCARD (any case) and a line
// end.
Span vcard_start(std::span<const char> block) {
  std::string_view text = text_of(block);
  const std::size_t mark = utf8_mark_size(text);
  text.remove_prefix(mark);
  constexpr std::string_view BEGIN = "BEGIN:VCARD";
  if (!starts_with_letters(text, BEGIN) || text.size() <= BEGIN.size() ||
      (text[BEGIN.size()] != '\r' && text[BEGIN.size()] != '\n')) {
    return {};
  }
  return {mark + 1, mark + BEGIN.size()};
}

// A PHP script: <?php and a blank or a line end.
Span php_open(std::span<const char> block) {
  const char after = block[5];
  return after == ' ' || after == '\t' || after == '\n' || after == '\r' ? Span{1, 5} : Span{};
}

// A calendar: BEGIN:VCALENDAR and a line end, then VERSION:2.0 (iCalendar)
// or VERSION:1.0 (the older vCalendar) on a line of its own within what was
// read.
Span calendar_version(std::span<const char> block, std::string_view version) {
  const std::string_view text = text_of(block);
  constexpr std::size_t BEGIN = 15;
  if (text.size() <= BEGIN || (text[BEGIN] != '\r' && text[BEGIN] != '\n')) {
    return {};
  }
  const std::string line = "\nVERSION:" + std::string(version);
  for (std::size_t at = text.find(line); at != std::string_view::npos;
       at = text.find(line, at + 1)) {
    const std::size_t end = at + line.size();
    if (end < text.size() && (text[end] == '\r' || text[end] == '\n')) {
      return {1, end};
    }
  }
  return {};
}

// Readers look for the header within this many bytes.
constexpr std::size_t PDF_HEADER_REACH = 1024;

Span late_pdf_header(std::span<const char> block) {
  const std::string_view text = text_of(block).substr(0, PDF_HEADER_REACH);
  for (std::size_t line = 0; line < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", line), text.size());
    const std::string_view content = text.substr(line, end - line);
    if (line > 0 && content.starts_with("%PDF-") && content.size() >= 8 && is_digit(content[5]) &&
        content[6] == '.' && is_digit(content[7])) {
      return {line + 1, line + 8};
    }
    const bool blank = content.find_first_not_of(" \t\f") == npos;
    if (!blank && !content.starts_with('%')) {
      return {};
    }
    line = end + 1;
  }
  return {};
}

Span after_blank_lines_of(std::span<const char> block, std::string_view start, HeaderRule rule) {
  const std::string_view text = text_of(block);
  const std::size_t mark = utf8_mark_size(text);
  const std::size_t at = text.find_first_not_of(" \t\r\n", mark);
  if (at == npos || at == mark || !text.substr(at).starts_with(start)) {
    return {};
  }
  if (rule == nullptr) {
    return {at + 1, at + start.size()};
  }
  // The rule reads a block of at least a record: what is short of it is NUL.
  std::vector<char> from_header(block.begin() + static_cast<std::ptrdiff_t>(at), block.end());
  from_header.resize(std::max(from_header.size(), RECORD_SIZE), '\0');
  const Span found = rule(from_header);
  return found.first == 0 ? Span{} : Span{found.first + at, found.last + at};
}

}  // namespace queltrix::text_rules
