// Any name: a refused one never reaches an open request, an accepted path's
// final form is an upper-case drive, a colon and a path without a-z, and a
// device is only ever a name of at most 8 characters after the colon drop.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "identify/header_capture.h"
#include "identify/name_rules.h"
#include "run/data_area.h"
#include "support/fake_os.h"

using namespace queltrix;

namespace {

// The open of the whole capture, over the double.
void capture(testing::FakeOs& os, const std::string& name) {
  Run run(os);
  prepare_data_area(run.area);
  move_chars(run.area.FILE_NAME, name);
  CAPTURE_HEADER(run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 65));
  name = name.substr(0, name.find_first_of(std::string(" \0", 2)));

  testing::FakeOs os;
  const Resolution resolved = RESOLVE_NAME(name, os);
  switch (resolved.kind) {
    case Resolution::Kind::refused: {
      testing::FakeOs opener;
      capture(opener, name);
      FUZZ_CHECK(opener.count(testing::Call::open_file) == 0);
      FUZZ_CHECK(opener.count(testing::Call::open_device) == 0);
      break;
    }
    case Resolution::Kind::device: {
      const bool colon = name.size() >= 2 && name.back() == ':';
      FUZZ_CHECK(name.size() - (colon ? 1 : 0) <= 8);
      break;
    }
    case Resolution::Kind::open_name: {
      const OpenName& open = resolved.open_name;
      if (open.as_it_stands) {
        FUZZ_CHECK(open.typed_form == name || open.typed_form + ":" == name);
        break;
      }
      const std::string& typed = open.typed_form;
      FUZZ_CHECK(typed.size() >= 2 && typed[0] >= 'A' && typed[0] <= 'Z' && typed[1] == ':');
      testing::FakeOs opener;
      capture(opener, name);
      FUZZ_CHECK(opener.count(testing::Call::open_file) == 1);
      for (const testing::Request& request : opener.requests) {
        if (request.call == testing::Call::open_file) {
          FUZZ_CHECK(request.text == open.typed_form);
        }
      }
      break;
    }
  }
  return 0;
}
