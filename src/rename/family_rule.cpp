#include "rename/family_rule.h"

#include <algorithm>

#include "rename/extension_families.h"
#include "rename/target_name.h"
#include "shared/letters.h"

namespace queltrix {
namespace {

// The text after the name's last period, whatever it looks like, where that
// period is neither the first character nor the last; with where it starts.
struct LastPart {
  std::string_view text;
  std::size_t period = std::string_view::npos;
};

LastPart last_part_of(std::string_view own_name) {
  const auto period = own_name.rfind('.');
  if (period == std::string_view::npos || period == 0 || period + 1 == own_name.size()) {
    return {};
  }
  return {own_name.substr(period + 1), period};
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

bool in_family_of(std::string_view extension, std::string_view verdict, std::string_view aliases) {
  return names_the_format(extension, verdict, aliases) ||
         standing_under(facts_of_extension(extension), facts_of_extension(verdict)) ==
             Standing::in_family;
}

// Text of every kind is built on plain text: a verdict whose format is.
bool is_text_verdict(std::string_view verdict) {
  return standing_under(facts_of_extension(verdict), facts_of_extension("TXT")) ==
         Standing::in_family;
}

// What the name's extension says under the verdict.
NameKept kept_by_extension(std::string_view extension, std::string_view verdict,
                           std::string_view aliases) {
  if (names_the_format(extension, verdict, aliases)) {
    return NameKept::has_its_extension;
  }
  const ExtensionFacts facts = facts_of_extension(extension);
  // A placeholder carries no format, even where some database gives it a type.
  if (facts.is_placeholder()) {
    return NameKept::no;
  }
  const ExtensionFacts verdict_facts = facts_of_extension(verdict);
  switch (standing_under(facts, verdict_facts)) {
    case Standing::in_family:
      return NameKept::in_family;
    case Standing::other_family:
      return NameKept::no;
    case Standing::not_known:
      break;
  }
  // An extension that names nothing known may be one of the many formats
  // built on a family verdict's; a specific verdict knows better.
  return verdict_facts.is_family_verdict() ? NameKept::may_be_in_family : NameKept::no;
}

// "a" or "an" before a format's letters, by how the first one is said:
// an EXE, an XML, an MP4, a ZIP.
std::string_view article_for(std::string_view verdict) {
  const bool vowel_sound =
      !verdict.empty() &&
      std::string_view("AEIOFHLMNRSX").find(upper_case(verdict[0])) != std::string_view::npos;
  return vowel_sound ? "an " : "a ";
}

}  // namespace

std::string_view extension_of(std::string_view own_name, ExtensionAt at) {
  if (at == ExtensionAt::first_period) {
    const auto period = own_name.find('.');
    return period == std::string_view::npos ? std::string_view() : own_name.substr(period + 1);
  }
  const std::string_view text = last_part_of(own_name).text;
  return looks_like_extension(text) ? text : std::string_view();
}

KeptName keeps_its_name(std::string_view own_name, ExtensionAt at, std::string_view verdict,
                        std::string_view aliases) {
  const LastPart last = last_part_of(own_name);
  // A file still being written is the writer's until it renames it.
  if (!last.text.empty() && facts_of_extension(last.text).is_download_in_progress()) {
    return {NameKept::download_in_progress, last.text};
  }
  // Whole names win over their extension: winmail.dat is no .dat placeholder.
  if (const ExtensionFacts whole = facts_of_whole_name(own_name);
      whole.names_a_format() &&
      standing_under(whole, facts_of_extension(verdict)) == Standing::in_family) {
    return {NameKept::whole_name_in_family, own_name};
  }
  // A volume of a set (archive.7z.001, .r00) or a version number
  // (libfoo.so.6) stands after the extension the set's format has.
  if (!last.text.empty() &&
      (all_digits(last.text) || facts_of_extension(last.text).is_volume_number())) {
    const std::string_view before =
        extension_of(own_name.substr(0, last.period), ExtensionAt::last_period);
    if (!before.empty() && in_family_of(before, verdict, aliases)) {
      return {facts_of_extension(last.text).is_volume_number() ? NameKept::volume_of_a_set
                                                               : NameKept::version_number,
              last.text};
    }
  }
  const std::string_view extension = extension_of(own_name, at);
  if (extension.empty()) {
    // Text files are named without an extension on every host (Makefile,
    // LICENSE, .bashrc, a script): an appended .txt says less than the name.
    return {is_text_verdict(verdict) ? NameKept::text_without_extension : NameKept::no, {}};
  }
  return {kept_by_extension(extension, verdict, aliases), extension};
}

std::string kept_reason(const KeptName& kept, std::string_view verdict) {
  const std::string extension = "." + std::string(kept.named);
  const std::string format = std::string(article_for(verdict)) + std::string(verdict) + " format";
  switch (kept.kept) {
    case NameKept::has_its_extension:
      return "it already has its extension";
    case NameKept::in_family:
      return extension + " is " + format;
    case NameKept::whole_name_in_family:
      return std::string(kept.named) + " is " + format;
    case NameKept::text_without_extension:
      return "text needs no extension";
    case NameKept::download_in_progress:
      return extension + " is a download in progress";
    case NameKept::volume_of_a_set:
      return extension + " is a volume of a set";
    case NameKept::version_number:
      return extension + " is a version number";
    case NameKept::may_be_in_family:
      return extension + " may be " + format;
    case NameKept::no:
      break;
  }
  return {};
}

}  // namespace queltrix
