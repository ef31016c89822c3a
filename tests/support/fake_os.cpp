#include "support/fake_os.h"

#include <algorithm>
#include <cstring>

#include "driver/sequence/driver.h"

namespace queltrix::testing {

std::optional<std::string> fake_host_path(std::string_view written, bool as_it_stands) {
  if (as_it_stands) {
    return std::string(written);
  }
  if (written.size() >= 2 && written[1] == ':') {
    if (written[0] != 'C' && written[0] != 'c') {
      return std::nullopt;
    }
    written.remove_prefix(2);
  }
  std::string path(written);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

FileIdentity FakeOs::identity(const std::string& path) {
  auto [entry, added] = indexes_.try_emplace(path, next_index_);
  if (added) {
    ++next_index_;
  }
  return {7, entry->second};
}

bool FakeOs::is_directory(const std::string& path) const {
  if (path.empty() || path == "." || directories.contains(path)) {
    return true;
  }
  const std::string below = path + "/";
  const auto next = files.lower_bound(below);
  return next != files.end() && next->first.compare(0, below.size(), below) == 0;
}

void FakeOs::log(Call call, std::string text, std::size_t size) {
  requests.push_back({call, std::move(text), size});
  if (on_request) {
    on_request(*this, requests.back());
  }
}

std::size_t FakeOs::count(Call call) const {
  return static_cast<std::size_t>(std::count_if(
      requests.begin(), requests.end(), [call](const Request& r) { return r.call == call; }));
}

void FakeOs::replace_file(const std::string& path, std::string content) {
  files[path] = std::move(content);
  indexes_.erase(path);
}

std::vector<Call> FakeOs::file_requests() const {
  std::vector<Call> calls;
  for (const Request& r : requests) {
    if (r.call != Call::write_stdout && r.call != Call::take_interrupt &&
        r.call != Call::command_text && r.call != Call::install_interrupt &&
        r.call != Call::restore_interrupt && r.call != Call::identity_of &&
        r.call != Call::name_taken && r.call != Call::end_process) {
      calls.push_back(r.call);
    }
  }
  return calls;
}

std::string FakeOs::command_text() {
  log(Call::command_text);
  return command;
}

void FakeOs::write_stdout(const char* bytes, std::size_t count) {
  stdout_bytes.append(bytes, count);
  log(Call::write_stdout, std::string(bytes, count), count);
}

int FakeOs::read_stdin_byte() {
  log(Call::read_stdin);
  if (stdin_position_ >= stdin_bytes.size()) {
    return -1;
  }
  return static_cast<unsigned char>(stdin_bytes[stdin_position_++]);
}

std::uint8_t FakeOs::current_drive() {
  log(Call::current_drive);
  return drive;
}

OpenAnswer FakeOs::open_file(const OpenName& name) {
  log(Call::open_file, name.typed_form);
  if (!open_errors.empty()) {
    const std::uint16_t error = open_errors.front();
    open_errors.pop_front();
    if (error != OS_OK) {
      return open_refused(error);
    }
  }
  const auto path = fake_host_path(name.typed_form, name.as_it_stands);
  if (!path) {
    return open_refused(OS_PATH_NOT_FOUND);
  }
  if (is_directory(*path)) {
    return open_refused(OS_ACCESS_DENIED);
  }
  if (!files.contains(*path)) {
    const auto slash = path->rfind('/');
    const bool directory_exists =
        slash == std::string::npos || is_directory(path->substr(0, slash));
    return open_refused(directory_exists ? OS_FILE_NOT_FOUND : OS_PATH_NOT_FOUND);
  }
  const Handle handle{next_handle_++};
  open_handles[handle] = *path;
  positions_[handle] = 0;
  return {handle, OS_OK, identity(*path)};
}

void FakeOs::raise_handle_limit(unsigned handles) {
  log(Call::raise_handle_limit, {}, handles);
}

OpenAnswer FakeOs::open_device(std::string_view device) {
  log(Call::open_device, std::string(device));
  if (!device_opens) {
    return open_refused(OS_ACCESS_DENIED);
  }
  return {DEVICE_HANDLE, OS_OK, {}};
}

SeekAnswer FakeOs::seek_to_end(Handle handle) {
  log(Call::seek_to_end, {}, static_cast<std::size_t>(handle));
  if (seek_to_end_fails) {
    return {};
  }
  const std::uint64_t size = reported_size ? *reported_size : files[open_handles.at(handle)].size();
  return {true, size};
}

SeekAnswer FakeOs::seek_to_start(Handle handle) {
  log(Call::seek_to_start, {}, static_cast<std::size_t>(handle));
  if (seek_to_start_fails) {
    return {};
  }
  positions_[handle] = 0;
  return {true, 0};
}

ReadAnswer FakeOs::read(Handle handle, unsigned char* into, std::size_t room) {
  log(Call::read, {}, room);
  if (handle == DEVICE_HANDLE) {
    if (device_read_fails) {
      return {};
    }
    const std::size_t got = std::min(room, device_bytes.size());
    std::memcpy(into, device_bytes.data(), got);
    return {true, got};
  }
  if (read_fails) {
    return {};
  }
  const std::string& content = files[open_handles.at(handle)];
  const std::size_t end = content.size() - std::min(read_shortfall, content.size());
  std::size_t& position = positions_[handle];
  const std::size_t got = position < end ? std::min(room, end - position) : 0;
  std::memcpy(into, content.data() + position, got);
  position += got;
  return {true, got};
}

bool FakeOs::close(Handle handle) {
  log(Call::close, {}, static_cast<std::size_t>(handle));
  open_handles.erase(handle);
  return !close_fails;
}

std::optional<FileIdentity> FakeOs::identity_of(std::string_view written) {
  log(Call::identity_of, std::string(written));
  const auto path = fake_host_path(written, false);
  if (!path || !files.contains(*path)) {
    return std::nullopt;
  }
  return identity(*path);
}

bool FakeOs::name_taken(std::string_view written) {
  log(Call::name_taken, std::string(written));
  const auto path = fake_host_path(written, false);
  return path && (files.contains(*path) || is_directory(*path));
}

bool FakeOs::rename(std::string_view current, std::string_view next) {
  log(Call::rename, std::string(current) + " -> " + std::string(next));
  const auto from = fake_host_path(current, false);
  const auto to = fake_host_path(next, false);
  if (!from || !to || !files.contains(*from) || files.contains(*to) || is_directory(*to)) {
    return false;
  }
  const FileIdentity moved = identity(*from);
  files[*to] = std::move(files[*from]);
  files.erase(*from);
  indexes_.erase(*from);
  indexes_[*to] = moved.index;
  return true;
}

void FakeOs::install_interrupt_handler() {
  log(Call::install_interrupt);
}
void FakeOs::restore_interrupt_key() {
  log(Call::restore_interrupt);
}

bool FakeOs::take_interrupt_request() {
  log(Call::take_interrupt);
  const bool pending = interrupt_pending;
  interrupt_pending = false;
  return pending;
}

void FakeOs::end_process(std::uint8_t status) {
  log(Call::end_process, {}, status);
  throw ProcessEnded{status};
}

std::uint8_t run_to_end(Run& run) {
  try {
    run_program(run);
  } catch (const ProcessEnded& ended) {
    return ended.status;
  }
}

}  // namespace queltrix::testing
