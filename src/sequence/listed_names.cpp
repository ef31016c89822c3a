#include "sequence/listed_names.h"

#include "run/data_area.h"

namespace queltrix {

ListedName split_listed_name(std::string_view name, std::string_view separators) {
  const auto separator = name.find_last_of(separators);
  if (separator == std::string_view::npos) {
    return {{}, name};
  }
  return {name.substr(0, separator + 1), name.substr(separator + 1)};
}

bool reaches_the_run_uncut(std::string_view own_name) {
  return own_name.find(' ') == std::string_view::npos && own_name.size() <= INFILE_NAME_LIMIT;
}

std::uint16_t DirectoryInHand::enter(std::string_view directory) {
  if (directory != directory_) {
    directory_.assign(directory);
    error_ = os_.enter_directory(directory, form_);
    identity_.reset();
  }
  return error_;
}

std::optional<FileIdentity> DirectoryInHand::identity() {
  if (!identity_) {
    identity_ = os_.directory_identity();
  }
  return *identity_;
}

void DirectoryInHand::leave() {
  os_.enter_directory({}, form_);
}

}  // namespace queltrix
