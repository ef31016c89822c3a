// What a name denotes and the form it reaches the open in: the 8.3 name
// rules for a name from FILE_NAME, and the rule for a whole name.
#pragma once

#include <array>
#include <string_view>

#include "host/os_services.h"

namespace queltrix {

enum class Directions { in_and_out, in_only, out_only };
enum class ReadKind { none, console_line, device_read, always_end_of_file };

struct DeviceEntry {
  std::string_view name;
  Directions directions;
  std::string_view opened_as;  // empty: built in, nothing is opened
  ReadKind read_kind;
};

extern const std::array<DeviceEntry, 20> DEVICE_TABLE;

struct Resolution {
  enum class Kind { device, open_name, refused };
  Kind kind = Kind::refused;
  const DeviceEntry* device = nullptr;
  OpenName open_name;
};

// Device entry, pass-through name, validated path in its final form, or
// refused (error 4). Asks the operating system only for the current drive, and
// only for a path without a drive letter.
Resolution RESOLVE_NAME(std::string_view name, OsServices& os);

// A whole host name: any path that reaches the host unchanged, but never one
// with a control character, nor one whose last component is empty, "." or
// "..".
Resolution resolve_whole_name(std::string_view name, OsServices& os);

// Whether any part of a whole name may reach the host: it holds no control
// character (C1 ones included), and the host opens it as the file it names.
bool whole_name_reaches_the_host(std::string_view name, OsServices& os);

// The last component of a name, after its last separator.
std::string_view last_component(std::string_view name, std::string_view separators);

}  // namespace queltrix
