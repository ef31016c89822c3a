/*
 * Turns a name into a device from a fixed table, a name to open, or a refusal. The 8.3 route tests
 * for a drive letter first, then a device, then the PI: prefix; what is left must pass as a path
 * and gets the current drive put in front. The whole-name route uses neither the table nor the 8.3
 * checks: it asks the operating system about the name and keeps its text as given. A device result
 * points into the table, and nothing is stored between calls.
 */
#include "identify/name_rules.h"

#include <algorithm>

#include "run/fields.h"
#include "shared/control_characters.h"
#include "shared/letters.h"

namespace queltrix {

const std::array<DeviceEntry, 20> DEVICE_TABLE = {{
    {"AUX", Directions::in_and_out, "COM1", ReadKind::device_read},
    {"CLOCK$", Directions::in_only, "CLOCK$", ReadKind::console_line},
    {"COM1", Directions::in_and_out, "COM1", ReadKind::device_read},
    {"COM2", Directions::in_and_out, "COM2", ReadKind::device_read},
    {"CON", Directions::in_and_out, "", ReadKind::console_line},
    {"KBD$", Directions::in_only, "KBD$", ReadKind::console_line},
    {"LPT1", Directions::out_only, "LPT1", ReadKind::none},
    {"LPT2", Directions::out_only, "LPT2", ReadKind::none},
    {"LPT3", Directions::out_only, "LPT3", ReadKind::none},
    {"NUL", Directions::in_and_out, "", ReadKind::always_end_of_file},
    {"POINTER$", Directions::out_only, "POINTER$", ReadKind::none},
    {"PRN", Directions::out_only, "LPT1", ReadKind::none},
    {"SCREEN$", Directions::out_only, "SCREEN$", ReadKind::none},
    {"LPT", Directions::out_only, "LPT1", ReadKind::none},
    {"LST", Directions::out_only, "LPT1", ReadKind::none},
    {":LP", Directions::out_only, "LPT1", ReadKind::none},
    {":CO", Directions::out_only, "", ReadKind::none},
    {":CI", Directions::in_only, "", ReadKind::console_line},
    {"PUN", Directions::out_only, "COM1", ReadKind::none},
    {"RDR", Directions::in_only, "COM1", ReadKind::device_read},
}};

namespace {

// The longest names in the table, such as POINTER$, have exactly this length; a longer row would
// never be found unless this grows with it.
constexpr std::size_t DEVICE_NAME_LIMIT = 8;
constexpr std::size_t BASE_LIMIT = 8;
constexpr std::size_t EXTENSION_LIMIT = 3;

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// The colon counts as a name character, so past the drive test one may stand inside a component.
bool is_name_character(char c) {
  static constexpr std::string_view OTHERS = ":?$&#@!%()-<>{}_\\^~|`'";
  static_assert(OTHERS.size() == 22);
  return is_letter(c) || is_digit(c) || OTHERS.find(c) != std::string_view::npos;
}

bool all_name_characters(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_name_character);
}

// The last component may be 8.3, while one before a separator may have no period but is not held
// to 8 characters. "README." passes with an empty extension; "A.B.C" fails, as its extension "B.C"
// holds a second period.
bool component_is_valid(std::string_view component, bool separator_follows) {
  if (component == "." || component == "..") {
    return separator_follows;
  }
  if (component.empty() || component.front() == '.') {
    return false;
  }
  const auto period = component.find('.');
  if (period == std::string_view::npos) {
    return all_name_characters(component) && (separator_follows || component.size() <= BASE_LIMIT);
  }
  if (separator_follows) {
    return false;
  }
  const std::string_view base = component.substr(0, period);
  const std::string_view extension = component.substr(period + 1);
  return extension.find('.') == std::string_view::npos && base.size() <= BASE_LIMIT &&
         extension.size() <= EXTENSION_LIMIT && all_name_characters(base) &&
         all_name_characters(extension);
}

// One leading separator is skipped and a trailing one ends the loop, so "", "\" and "DIR\" all
// pass.
bool path_is_valid(std::string_view path) {
  std::size_t start = (!path.empty() && is_separator(path.front())) ? 1 : 0;
  while (start < path.size()) {
    const auto end =
        std::find_if(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), is_separator) -
        path.begin();
    const auto stop = static_cast<std::size_t>(end);
    const bool separator_follows = stop < path.size();
    if (!component_is_valid(path.substr(start, stop - start), separator_follows)) {
      return false;  // also two separators in a row: an empty component
    }
    start = stop + 1;
  }
  return true;
}

// A default Resolution already has the kind refused.
Resolution refused() {
  return {};
}

// For drive c and path "X.TXT" the typed form is "C:X.TXT"; only the drive letter changes case
// here.
Resolution path_on_drive(char drive, bool drive_written, std::string_view path) {
  if (!path_is_valid(path)) {
    return refused();
  }
  Resolution result;
  result.kind = Resolution::Kind::open_name;
  result.open_name.typed_form = std::string{upper_case(drive), ':'}.append(path);
  result.open_name.drive_written = drive_written;
  return result;
}

const DeviceEntry* find_device(std::string_view name) {
  if (name.size() > DEVICE_NAME_LIMIT) {
    return nullptr;
  }
  for (const DeviceEntry& entry : DEVICE_TABLE) {
    if (same_letters(entry.name, name)) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace

Resolution RESOLVE_NAME(std::string_view name, OsServices& os) {
  // This comes before the device search, so "A:CON" is a path on drive A, while ":CO" has its
  // colon first and goes on to the table.
  if (name.size() >= 2 && name[1] == ':') {
    if (!is_letter(name[0])) {
      return refused();
    }
    return path_on_drive(name[0], true, name.substr(2));
  }
  // "CON:" thus finds CON. The colon is dropped from names that are no device too.
  if (name.size() >= 2 && name.back() == ':') {
    name.remove_suffix(1);
  }
  if (const DeviceEntry* device = find_device(name)) {
    Resolution result;
    result.kind = Resolution::Kind::device;
    result.device = device;
    return result;
  }
  // Something must follow the prefix; the name then goes on without the path checks or a drive in
  // front.
  if (name.size() > 3 && same_letters(name.substr(0, 3), "PI:")) {
    Resolution result;
    result.kind = Resolution::Kind::open_name;
    result.open_name = {std::string(name), true};
    return result;
  }
  // Drives count from 1: 3 gives 'C'.
  const auto drive = static_cast<char>('A' + os.current_drive() - 1);
  if (name.empty()) {
    return refused();
  }
  return path_on_drive(drive, false, name);
}

std::string_view last_component(std::string_view name, std::string_view separators) {
  const auto separator = name.find_last_of(separators);
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

bool whole_name_reaches_the_host(std::string_view name, OsServices& os) {
  // The control character test comes first, so the host is not asked about a name that fails it.
  return !has_whole_name_control(name) && os.takes_whole_name(name);
}

Resolution resolve_whole_name(std::string_view name, OsServices& os) {
  // Empty when the name ends in a separator, which is refused below.
  const std::string_view own = last_component(name, os.name_separators(NameForm::whole));
  if (!whole_name_reaches_the_host(name, os) || own.empty() || own == "." || own == "..") {
    return refused();
  }
  Resolution result;
  result.kind = Resolution::Kind::open_name;
  result.open_name.typed_form = std::string(name);
  result.open_name.drive_written = name.size() >= 2 && name[1] == ':';
  result.open_name.form = NameForm::whole;
  return result;
}

}  // namespace queltrix
