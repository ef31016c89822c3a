#include "support/fake_os.h"

#include <algorithm>
#include <cstring>

#include "driver/driver.h"
#include "driver/host_names.h"

namespace queltrix::testing {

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

std::vector<Call> FakeOs::file_requests() const {
  std::vector<Call> calls;
  for (const Request& r : requests) {
    if (r.call != Call::write_stdout && r.call != Call::take_interrupt &&
        r.call != Call::command_text && r.call != Call::install_interrupt &&
        r.call != Call::restore_interrupt && r.call != Call::host_path &&
        r.call != Call::end_process) {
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
      return {-1, error};
    }
  }
  const auto path = posix_host_path(name.typed_form, name.as_it_stands);
  if (!path) {
    return {-1, OS_PATH_NOT_FOUND};
  }
  if (!files.contains(*path)) {
    return {-1, OS_FILE_NOT_FOUND};
  }
  const Handle handle = next_handle_++;
  open_handles[handle] = *path;
  positions_[handle] = 0;
  return {handle, OS_OK};
}

void FakeOs::raise_handle_limit(unsigned handles) {
  log(Call::raise_handle_limit, {}, handles);
}

OpenAnswer FakeOs::open_device(std::string_view device) {
  log(Call::open_device, std::string(device));
  if (!device_opens) {
    return {-1, OS_ACCESS_DENIED};
  }
  return {DEVICE_HANDLE, OS_OK};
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

std::optional<std::string> FakeOs::host_path(std::string_view written, bool as_it_stands) {
  log(Call::host_path, std::string(written));
  return posix_host_path(written, as_it_stands);
}

bool FakeOs::rename(std::string_view current, std::string_view next) {
  log(Call::rename, std::string(current) + " -> " + std::string(next));
  const auto from = posix_host_path(current, false);
  const auto to = posix_host_path(next, false);
  if (!from || !to || !files.contains(*from) || files.contains(*to)) {
    return false;
  }
  files[*to] = std::move(files[*from]);
  files.erase(*from);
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
    RUN_PROGRAM(run);
  } catch (const ProcessEnded& ended) {
    return ended.status;
  }
}

}  // namespace queltrix::testing
