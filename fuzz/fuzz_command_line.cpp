// Any command text: the kept text, its counts and the take stay in range, and
// a closed option group in front never reaches the file name.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "run/command_line.h"

using namespace queltrix;

namespace {

void check_counts(const CommandText& kept) {
  FUZZ_CHECK(kept.remaining <= kept.text.size());
  FUZZ_CHECK(kept.next + kept.remaining <= kept.text.size());
}

std::string kept_text(const CommandText& kept) {
  return std::string(kept.text.data() + kept.next, kept.remaining);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string raw(reinterpret_cast<const char*>(data), size);
  CommandText kept;
  OptionSettings options;
  CAPTURE_COMMAND_TEXT(raw, kept, options);
  check_counts(kept);
  FUZZ_CHECK(kept.next == 0 && kept.remaining >= 1);
  FUZZ_CHECK(kept.text[kept.remaining - 1] == ' ');  // the appended blank

  const std::string before_take = kept_text(kept);
  Field<80> file_name;
  TAKE_ARGUMENT(kept, file_name);
  check_counts(kept);
  FUZZ_CHECK(as_text(file_name).substr(0, std::min<std::size_t>(80, before_take.size())) ==
             std::string_view(before_take).substr(0, 80));
  TAKE_ARGUMENT(kept, file_name);  // a further take goes on from there
  check_counts(kept);

  // A closed group in front is removed whole: the argument is the one the
  // text gives without it.
  const std::string rest = raw.substr(0, COMMAND_TEXT_LIMIT - 5);
  CommandText plain, grouped;
  CAPTURE_COMMAND_TEXT(rest, plain, options);
  CAPTURE_COMMAND_TEXT(" (+D)" + rest, grouped, options);
  FUZZ_CHECK(kept_text(plain) == kept_text(grouped));
  FUZZ_CHECK(options.d_setting || rest.find('(') != std::string::npos);
  return 0;
}
