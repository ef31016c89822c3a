// The whole run over the host double, with any command text, any file content
// and size and any answer from any request. Input: six control bytes, a
// length byte, the command text, then the file's content. The top bits of the
// sixth byte put an option group of N, W and X in front of the command text.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "identify/extended_table.h"
#include "identify/header_capture.h"
#include "identify/name_rules.h"
#include "identify/signature_table.h"
#include "identify/verdict.h"
#include "sequence/run_effects.h"
#include "support/fake_os.h"

using namespace queltrix;
using testing::Call;

namespace {

const std::string BANNER = std::string(BANNER_TEXT) + "\r\n";
const std::string CONSOLE_ECHO = "\r\n\n";
constexpr std::array<std::uint16_t, 14> OPEN_ANSWERS = {OS_OK,
                                                        OS_FILE_NOT_FOUND,
                                                        OS_PATH_NOT_FOUND,
                                                        OS_TOO_MANY_OPEN_FILES,
                                                        OS_ACCESS_DENIED,
                                                        OS_WRITE_PROTECTED,
                                                        OS_DRIVE_NOT_READY,
                                                        OS_SHARING_VIOLATION,
                                                        OS_CANNOT_MAKE_ENTRY,
                                                        OS_CRITICAL_ERROR_FAIL,
                                                        OS_OPEN_FAILED,
                                                        OS_INVALID_HANDLE,
                                                        OS_NAME_TOO_LONG,
                                                        77};

std::uint8_t byte_at(const std::uint8_t* data, std::size_t size, std::size_t i) {
  return i < size ? data[i] : 0;
}

// Where the double keeps the file the command names, so the run finds it.
std::string examined_host_path(const std::string& command) {
  CommandText kept;
  OptionSettings options;
  CAPTURE_COMMAND_TEXT(command, kept, options);
  DataArea area;
  prepare_data_area(area);
  TAKE_ARGUMENT(kept, area.FILE_NAME);
  const std::string name(open_name_text(area));
  testing::FakeOs scratch;
  const Resolution resolved = RESOLVE_NAME(name, scratch);
  if (resolved.kind != Resolution::Kind::open_name) {
    return name;
  }
  return testing::fake_host_path(resolved.open_name.typed_form, resolved.open_name.as_it_stands)
      .value_or(name);
}

bool is_report(const std::string& line) {
  const auto at = line.find(" changed to ");
  // Two names of at most 16 characters and the 12 between them.
  return line.size() == 79 && at != std::string::npos && at <= 16 &&
         line.find_last_not_of(' ') < 16 + 12 + 16;
}

bool is_error_message(const std::string& text) {
  static const std::string PREFIX = "\r\nRun time error number: ";
  return text.size() == PREFIX.size() + 3 && text.starts_with(PREFIX) &&
         std::all_of(text.end() - 3, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Every console line the run wrote is at most 79 characters and ends in CR LF:
// each item write is followed by the line end. The run-error message and the
// console echo are the only other writers.
bool lines_fit_the_console(const testing::FakeOs& os) {
  static const std::string ERROR_PREFIX = "\r\nRun time error number: ";
  const auto& r = os.requests;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i].call != Call::write_stdout) {
      continue;
    }
    const std::string& text = r[i].text;
    if (text == "\r\n" || text == "\n" || text == ERROR_PREFIX) {
      continue;
    }
    if (i > 0 && r[i - 1].call == Call::write_stdout && r[i - 1].text == ERROR_PREFIX) {
      continue;  // the three digits
    }
    const bool line_end_follows =
        i + 1 < r.size() && r[i + 1].call == Call::write_stdout && r[i + 1].text == "\r\n";
    if (text.size() > 79 || !line_end_follows) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> contents(const testing::FakeOs& os) {
  std::vector<std::string> all;
  for (const auto& [path, content] : os.files) {
    all.push_back(content);
  }
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t flags = byte_at(data, size, 0);
  const std::uint8_t more = byte_at(data, size, 5);
  const std::size_t command_length = std::min<std::size_t>(byte_at(data, size, 6), 200);
  const std::size_t command_end = std::min(size, 7 + command_length);
  const std::string drawn(reinterpret_cast<const char*>(data) + std::min<std::size_t>(7, size),
                          command_end - std::min<std::size_t>(7, size));
  std::string group;
  for (const auto& [bit, letter] : {std::pair{0x20, "+N"}, {0x40, "+W"}, {0x80, "+X"}}) {
    if (more & bit) {
      group += letter;
    }
  }
  const std::string command = group.empty() ? drawn : " (" + group + ")" + drawn;
  const std::string content(reinterpret_cast<const char*>(data) + command_end, size - command_end);

  testing::FakeOs os;
  os.command = command;
  os.stdin_bytes = content;
  if (flags & 0x01) {
    os.files[examined_host_path(command)] = content;
  }
  os.seek_to_end_fails = flags & 0x02;
  os.seek_to_start_fails = flags & 0x04;
  os.read_fails = flags & 0x08;
  os.close_fails = flags & 0x10;
  os.device_opens = flags & 0x20;
  os.device_read_fails = flags & 0x40;
  os.device_bytes = content.substr(0, 100);
  os.read_shortfall = (more & 0x0f) == 0x0f ? 10 : 0;
  for (std::size_t i = 1; i <= 2; ++i) {
    os.open_errors.push_back(OPEN_ANSWERS[byte_at(data, size, i) % OPEN_ANSWERS.size()]);
  }
  if (more & 0x10) {
    // A sparse file past 4 GiB by a little, or of any size up to 2^64-1: its
    // first block reads whole, zeros after the content.
    const std::uint8_t drawn_size = byte_at(data, size, 3);
    os.reported_size = drawn_size < 0x80 ? (std::uint64_t{1} << 32) + drawn_size
                                         : ~std::uint64_t{0} >> (drawn_size & 0x3f);
    if (flags & 0x01) {
      std::string& file = os.files[examined_host_path(command)];
      file.resize(std::max<std::size_t>(file.size(), 4096), '\0');
    }
  }
  const std::size_t interrupt_at = byte_at(data, size, 4);
  const bool target_appears = flags & 0x80;
  os.on_request = [interrupt_at, target_appears](testing::FakeOs& self,
                                                 const testing::Request& request) {
    if (interrupt_at != 0 && self.requests.size() == interrupt_at) {
      self.interrupt_pending = true;
    }
    if (target_appears && request.call == Call::rename) {
      const auto arrow = request.text.find(" -> ");
      if (const auto target = testing::fake_host_path(request.text.substr(arrow + 4), false)) {
        self.files[*target] = "arrived meanwhile";
      }
    }
  };
  const auto before = contents(os);
  const auto paths_before = os.files.size();

  queltrix::Run run(os);
  const std::uint8_t status = testing::run_to_end(run);
  // This target is about one run: a list or an undo is the batch's own.
  if (const RunEffects effects = effects_of(run.options); effects.list || effects.undo) {
    return 0;
  } else if (effects.whole_names) {
    // Whole names, one or several, are the batch target's; here only that
    // nothing is left open and nothing is lost.
    FUZZ_CHECK(os.open_handles.empty());
    if (!target_appears) {
      FUZZ_CHECK(contents(os) == before);
    }
    return 0;
  }

  const std::size_t renames = os.count(Call::rename);
  FUZZ_CHECK(renames <= 1);
  FUZZ_CHECK(os.open_handles.empty());
  FUZZ_CHECK(status == 0 || status == 1 || status == 2 || status == 32 || status == 150);
  FUZZ_CHECK(lines_fit_the_console(os));

  // The verdict of the eight stands; under X, where the format's own header
  // holds together, it may only be refined to a format of the same container
  // (the ordinary endings all come after the identification), and where it
  // does not, the extended table decides.
  const RunEffects effects = effects_of(run.options);
  DataArea eight = run.area;
  const Signature* signature = status <= 2 ? try_signatures(eight) : nullptr;
  if (signature != nullptr) {
    const std::string_view given = used_text(run.area.NEW_EXT);
    if (!effects.extended) {
      FUZZ_CHECK(given == signature->extension);
    } else if (signature->holds_together(evidence_of(run.area, run.beyond), run.beyond.file_size)) {
      FUZZ_CHECK(same_container(signature->extension, given));
    }
  }
  if (effects.no_change) {
    FUZZ_CHECK(renames == 0);
  }
  if (!target_appears) {
    FUZZ_CHECK(contents(os) == before && os.files.size() == paths_before);
  }
  if (effects.no_change || effects.why) {
    return 0;  // their lines are checked above; the rest holds for plain runs
  }

  // Exactly one of the five endings, with only the lines it allows.
  const std::string& out = os.stdout_bytes;
  std::string after = out.starts_with(BANNER) ? out.substr(BANNER.size()) : "";
  if (after.starts_with(CONSOLE_ECHO)) {
    after = after.substr(CONSOLE_ECHO.size());
  }
  switch (status) {
    case 0:
      FUZZ_CHECK(renames == 1 && out.starts_with(BANNER));
      FUZZ_CHECK(after.size() == 79 + 5 && is_report(after.substr(0, 79)) &&
                 after.substr(79) == "\r\n \r\n");
      break;
    case 1:
      FUZZ_CHECK(renames == 0);
      [[fallthrough]];
    case 2:
      FUZZ_CHECK(out.starts_with(BANNER) && after.empty());
      break;
    case 32:
      FUZZ_CHECK(renames == 0 && out.starts_with(BANNER) && is_error_message(after));
      break;
    case 150:
      FUZZ_CHECK(out.empty() || out.starts_with(BANNER));
      // Stopped at the checkpoint after any console line.
      FUZZ_CHECK(after.empty() ||
                 (is_report(after.substr(0, 79)) && (after.size() == 81 || after.size() == 84)));
      break;
    default:
      FUZZ_CHECK(false);
  }
  if (renames == 1) {
    FUZZ_CHECK(run.area.NEW_EXT != (Field<3>{' ', ' ', ' '}));  // only after a match
  }

  // Nothing was created, emptied or written: the same contents, at most moved.
  if (!target_appears) {
    FUZZ_CHECK(contents(os) == before && os.files.size() == paths_before);
  }
  return 0;
}
