/*
 * Answers the program's system requests from memory, so that a test can arrange files, input and
 * failures and then look at which requests were made, in what order. Most requests take the lock,
 * log themselves and answer from fields the test has set. A written name is mapped to a host path,
 * joined to the current directory, normalised and matched to its stored spelling before the files
 * are searched. Opening a file ties a handle to a path and a position, which later reads use.
 * Read-ahead readers have their own directory but share files, handles and log, hence the lock.
 */
#include "support/fake_os.h"

#include <algorithm>
#include <cstring>

#include "host/file_reader.h"
#include "host/posix_names.h"
#include "host/windows_names.h"
#include "sequence/program.h"
#include "shared/letters.h"
#include "shared/utf8.h"

namespace queltrix::testing {

// The double models a POSIX host's names, so it maps them with that host's
// own mapping: drive C is its one drive.
std::optional<std::string> fake_host_path(std::string_view written, bool as_it_stands) {
  return posix_host_path(written, as_it_stands);
}

namespace {

// "a/./b/../c" as "a/c"; the double's paths have no leading "./".
std::string normal_path(std::string_view path) {
  std::vector<std::string> parts;
  const bool absolute = !path.empty() && path.front() == '/';
  std::size_t at = 0;
  // Runs once more when at equals the size, which yields an empty last part that is dropped. A
  // path that cancels out, such as "a/..", becomes empty, and is_directory takes that for the
  // starting directory.
  while (at <= path.size()) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string part(path.substr(at, slash - at));
    if (part == "..") {
      // A ".." with nothing left to cancel is kept in a relative path and dropped at the root:
      // "../x" stays, "/../x" becomes "/x".
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string joined = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    joined += (i == 0 ? "" : "/") + parts[i];
  }
  return joined;
}

}  // namespace

std::optional<std::string> FakeOs::path_of(std::string_view written, bool as_it_stands,
                                           NameForm form) const {
  // Resolves from the batch's current directory; readers go through open_in with their own
  // instead.
  return path_in(directory_, written, as_it_stands, form);
}

std::optional<std::string> FakeOs::path_in(const std::string& directory, std::string_view written,
                                           bool as_it_stands, NameForm form) const {
  // A whole name is mapped as it stands, yet it is still joined to the directory and normalised
  // below. Only as_it_stands itself skips those steps.
  auto path = fake_host_path(written, as_it_stands || form == NameForm::whole);
  // A name that has no host path, or an empty one, goes back unchanged, so callers must test for
  // nullopt before using it.
  if (!path || path->empty()) {
    return path;
  }
  if (!as_it_stands) {
    if (!directory.empty() && path->front() != '/') {
      *path = directory + "/" + *path;
    }
    *path = normal_path(*path);
  }
  return as_stored(*path);
}

namespace {

// Changes letters one for one, so the key has the length of the name; spells relies on that when
// it compares prefixes.
std::string folded(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(), upper_case);
  return key;
}

// Whether stored is the path, or a path below it, under any spelling.
bool spells(const std::string& stored, const std::string& path) {
  // The character after the prefix must be a slash: "DIR/a.dat" spells "dir", "DIRX/a.dat" does
  // not.
  const bool whole = stored.size() == path.size();
  const bool below = stored.size() > path.size() && stored[path.size()] == '/';
  return (whole || below) && folded(stored.substr(0, path.size())) == folded(path);
}

}  // namespace

std::string FakeOs::as_stored(const std::string& path) const {
  // The exact spelling first, as Wine finds names on a file system where two
  // entries may differ only in case.
  if (names_have_case || files.contains(path) || directories.contains(path)) {
    return path;
  }
  // Directories may exist only through the files in them, so the matching prefix of a file's path
  // is enough: with "DIR/a.dat" stored, "dir" gives "DIR".
  for (const auto& [stored, content] : files) {
    if (spells(stored, path)) {
      return stored.substr(0, path.size());
    }
  }
  for (const std::string& stored : directories) {
    if (spells(stored, path)) {
      return stored.substr(0, path.size());
    }
  }
  // A name not there yet, in a directory that is.
  const std::size_t slash = path.rfind('/');
  // Recursion finds the stored spelling of the directory and leaves the new last part as written:
  // "dir/new.dat" becomes "DIR/new.dat". The path gets shorter each time, and ends at a name
  // without a slash or directly below the root.
  return slash == std::string::npos || slash == 0
             ? path
             : as_stored(path.substr(0, slash)) + path.substr(slash);
}

// Numbers a path the first time it is asked about and gives the same number from then on. The
// first value is the same for every file, so the index alone tells them apart.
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
  // The files are sorted by path, so if anything lies below the directory, the first key not less
  // than "dir/" does. The slash belongs to the search: "dir.x" sorts before "dir/" and is passed
  // over.
  const std::string below = path + "/";
  const auto next = files.lower_bound(below);
  return next != files.end() && next->first.compare(0, below.size(), below) == 0;
}

// The hook runs after the request is recorded but before the caller acts on it, with the lock
// held, so a test can change files or raise an interrupt at exactly that point. Callers mostly
// hold the lock already, so the same thread must be able to take it again.
void FakeOs::log(Call call, std::string text, std::size_t size) {
  const auto guard = lock();
  requests.push_back({call, std::move(text), size});
  if (on_request) {
    on_request(*this, requests.back());
  }
}

std::size_t FakeOs::count(Call call) const {
  const auto guard = lock();
  return static_cast<std::size_t>(std::count_if(
      requests.begin(), requests.end(), [call](const Request& r) { return r.call == call; }));
}

// Prepares another run on the same files: input is read from the start and the directory is the
// starting one again, while the files and the log of requests stay.
void FakeOs::restart() {
  const auto guard = lock();
  stdin_position_ = 0;
  list_named_ = false;
  directory_.clear();
}

void FakeOs::replace_file(const std::string& path, std::string content) {
  const auto guard = lock();
  files[path] = std::move(content);
  // Dropping the index gives the path a new identity when next asked, as if another file had taken
  // the name. A rename that passes the identity read earlier is then refused.
  indexes_.erase(path);
}

std::vector<Call> FakeOs::file_requests() const {
  const auto guard = lock();
  std::vector<Call> calls;
  for (const Request& r : requests) {
    // Lists what to leave out, so a new kind of request appears in the result, and in tests that
    // compare it, unless it is added here.
    if (r.call != Call::write_stdout && r.call != Call::take_interrupt &&
        r.call != Call::command_text && r.call != Call::install_interrupt &&
        r.call != Call::restore_interrupt && r.call != Call::identity_of &&
        r.call != Call::name_taken && r.call != Call::end_process && r.call != Call::read_list) {
      calls.push_back(r.call);
    }
  }
  return calls;
}

std::string FakeOs::command_text() {
  const auto guard = lock();
  log(Call::command_text);
  return command;
}

std::vector<std::string> FakeOs::arguments() {
  const auto guard = lock();
  // Words set by the test win. Otherwise the command is split at blanks without regard to quotes,
  // and a run of blanks gives no empty words: "a  b" is two words.
  if (!argument_words.empty()) {
    return argument_words;
  }
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < command.size()) {
    const std::size_t blank = std::min(command.find(' ', at), command.size());
    if (blank > at) {
      words.push_back(command.substr(at, blank - at));
    }
    at = blank + 1;
  }
  return words;
}

// The fake's files have no links.
std::vector<OsServices::LinkStep> FakeOs::links_followed(std::string_view, NameForm) {
  return {};
}

std::vector<std::string> FakeOs::names_matching(const std::string& argument) {
  // No patterns are expanded: the argument comes back as its own single match, whether or not such
  // a file exists.
  return {argument};
}

std::size_t FakeOs::write_stdout(const char* bytes, std::size_t count) {
  const auto guard = lock();
  // Logged with the full count, before the room cuts it. With room for 10, writes of 8 and then 5
  // bytes return 8 and 2, and later ones return 0.
  log(Call::write_stdout, std::string(bytes, count), count);
  if (stdout_room) {
    count = std::min(count, *stdout_room);
    *stdout_room -= count;
  }
  stdout_bytes.append(bytes, count);
  return count;
}

std::uint16_t FakeOs::open_list(std::string_view path, NameForm) {
  const auto guard = lock();
  log(Call::open_list, std::string(path));
  // The path is looked up exactly as written, with no mapping or directory. The content is taken
  // now, so later changes to the file do not reach the list.
  const auto found = files.find(std::string(path));
  if (found == files.end()) {
    return OS_FILE_NOT_FOUND;
  }
  list_ = found->second;
  list_named_ = true;
  stdin_position_ = 0;
  return OS_OK;
}

ReadAnswer FakeOs::read_list(char* into, std::size_t room) {
  const auto guard = lock();
  log(Call::read_list, {}, room);
  const std::string& list = list_named_ ? list_ : stdin_bytes;
  // Tested before the interrupt, so a failure set at the same position wins. It stays set, and
  // each later read fails too.
  if (list_read_fails_at && stdin_position_ >= *list_read_fails_at) {
    return {};
  }
  if (list_interrupted_at && stdin_position_ >= *list_interrupted_at) {
    // Cleared first so that it happens once: the program finds the pending interrupt, and a
    // further read carries on from the same position.
    list_interrupted_at.reset();
    interrupt_pending = true;
    return {false, 0, true};
  }
  // Short reads, as a pipe gives them.
  std::size_t got = std::min({room, list.size() - stdin_position_, list_block});
  // Cuts the read so that it ends exactly where the failure is due: at position 6 with the failure
  // at 10, a block of 8 becomes 4 and the next call fails. The subtraction cannot wrap, since
  // positions at or past the limit have already returned.
  if (list_read_fails_at) {
    got = std::min(got, *list_read_fails_at - stdin_position_);
  }
  if (list_interrupted_at) {
    got = std::min(got, *list_interrupted_at - stdin_position_);
  }
  std::memcpy(into, list.data() + stdin_position_, got);
  stdin_position_ += got;
  return {true, got};
}

std::optional<std::uint64_t> FakeOs::list_size() {
  const auto guard = lock();
  // Only a named list has a size; standard input, like a pipe, cannot tell how much is to come.
  return list_named_ ? std::optional<std::uint64_t>(list_.size()) : std::nullopt;
}

bool FakeOs::list_is_standard_output() {
  const auto guard = lock();
  return list_is_stdout;
}

FileUse FakeOs::use_of(const FileIdentity& file) {
  // Files are compared by identity, not by name. One that is both standard output and the list
  // counts as standard output.
  if (stdout_file && identity(*stdout_file) == file) {
    return FileUse::standard_output;
  }
  return list_file && identity(*list_file) == file ? FileUse::list : FileUse::none;
}

bool FakeOs::list_is_terminal() {
  const auto guard = lock();
  return list_terminal && !list_named_;
}

std::string_view FakeOs::end_of_input_keys() {
  return "Ctrl-D";
}

// The page does not affect the result and is only logged, in the size field. Each byte becomes the
// code point of the same value, so E9 gives U+00E9 under any page.
std::string FakeOs::utf8_of_code_page(std::uint32_t page, std::string_view bytes) {
  log(Call::utf8_of_code_page, std::string(bytes), page);
  std::string utf8;
  for (const char byte : bytes) {
    append_utf8(utf8, static_cast<unsigned char>(byte));
  }
  return utf8;
}

std::optional<FileIdentity> FakeOs::directory_identity() {
  const auto guard = lock();
  // The prefix keeps the key of a directory apart from file paths, as both are numbered in the
  // same table.
  return identity("directory:" + normal_path(directory_));
}

bool FakeOs::takes_whole_name(std::string_view name) {
  const auto guard = lock();
  return !windows_names || windows_takes_whole_name(name);
}

// Names that mean the same file must give the same key: "a.dat" and "A.DAT" share one unless names
// have case.
std::string FakeOs::name_key(std::string_view own_name, NameForm) {
  const auto guard = lock();
  return names_have_case ? std::string(own_name) : folded(own_name);
}

std::uint16_t FakeOs::enter_directory(std::string_view path, NameForm form) {
  const auto guard = lock();
  log(Call::enter_directory, std::string(path));
  // Cleared before anything can fail, so the path counts from the starting directory and not from
  // the one entered last, and a refusal leaves the double at the start. An empty path is the way
  // back there.
  directory_.clear();
  if (path.empty()) {
    return OS_OK;
  }
  const auto host = fake_host_path(path, form == NameForm::whole);
  if (!host) {
    return OS_PATH_NOT_FOUND;
  }
  const std::string normal = as_stored(normal_path(*host));
  // Looked up by the stored spelling, and before the check that the directory exists, so a path
  // listed here is denied in either case.
  if (unsearchable.contains(normal)) {
    return OS_ACCESS_DENIED;
  }
  if (!is_directory(normal)) {
    return OS_PATH_NOT_FOUND;
  }
  directory_ = normal;
  return OS_OK;
}

std::size_t FakeOs::path_limit() {
  return limit_of_paths;
}

bool FakeOs::stderr_is_terminal() {
  return stderr_terminal;
}

std::size_t FakeOs::stderr_width() {
  return terminal_width;
}

bool FakeOs::stdout_on_stderr_terminal() {
  return stdout_terminal;
}

void FakeOs::write_stderr(const char* bytes, std::size_t count) {
  const auto guard = lock();
  stderr_bytes.append(bytes, count);
}

std::uint64_t FakeOs::clock_ms() {
  const auto guard = lock();
  // Time moves only when it is read, by a fixed step, so tests need not wait; the first reading is
  // already one step on.
  now_ms += clock_step_ms;
  return now_ms;
}

int FakeOs::read_stdin_byte() {
  const auto guard = lock();
  log(Call::read_stdin);
  if (stdin_position_ >= stdin_bytes.size()) {
    return -1;
  }
  // The cast keeps byte FF at 255, apart from the -1 that means end of input.
  return static_cast<unsigned char>(stdin_bytes[stdin_position_++]);
}

std::uint8_t FakeOs::current_drive() {
  const auto guard = lock();
  log(Call::current_drive);
  return drive;
}

OpenAnswer FakeOs::open_file(const OpenName& name) {
  return open_in(directory_, name);
}

OpenAnswer FakeOs::open_in(const std::string& directory, const OpenName& name) {
  const auto guard = lock();
  log(Call::open_file, name.typed_form);
  // Each open takes one entry from the front, whatever file it names, and opens by readers draw on
  // the same queue. OS_OK lets its open go on as usual, so OS_OK followed by an error refuses only
  // the second.
  if (!open_errors.empty()) {
    const std::uint16_t error = open_errors.front();
    open_errors.pop_front();
    if (error != OS_OK) {
      return open_refused(error);
    }
  }
  const auto path = path_in(directory, name.typed_form, name.as_it_stands, name.form);
  if (!path) {
    return open_refused(OS_PATH_NOT_FOUND);
  }
  if (is_directory(*path)) {
    return open_refused(OS_ACCESS_DENIED);
  }
  if (!files.contains(*path)) {
    // Tells a missing file from a missing directory. For "/a.dat" the directory part is empty,
    // which is_directory accepts.
    const auto slash = path->rfind('/');
    const bool directory_exists =
        slash == std::string::npos || is_directory(path->substr(0, slash));
    return open_refused(directory_exists ? OS_FILE_NOT_FOUND : OS_PATH_NOT_FOUND);
  }
  // Numbers only go up, so a closed handle is not given out again while the double lives.
  const Handle handle{next_handle_++};
  open_handles[handle] = *path;
  positions_[handle] = 0;
  std::optional<std::uint64_t> size;
  // Without this the caller gets no size and has to ask seek_to_end. A reported size may differ
  // from the content, to play a file whose size is wrong.
  if (open_gives_size) {
    size = reported_size ? *reported_size : files[*path].size();
  }
  return {handle, OS_OK, identity(*path), size};
}

void FakeOs::raise_handle_limit(unsigned handles) {
  const auto guard = lock();
  log(Call::raise_handle_limit, {}, handles);
}

OpenAnswer FakeOs::open_device(std::string_view device) {
  const auto guard = lock();
  log(Call::open_device, std::string(device));
  if (!device_opens) {
    return open_refused(OS_ACCESS_DENIED);
  }
  return {DEVICE_HANDLE, OS_OK, {}, std::nullopt};
}

SeekAnswer FakeOs::seek_to_end(Handle handle) {
  const auto guard = lock();
  log(Call::seek_to_end, {}, static_cast<std::size_t>(handle));
  if (seek_to_end_fails) {
    return {};
  }
  // Only tells the size; the read position stays where it was. For a handle that is not open, at()
  // throws.
  const std::uint64_t size = reported_size ? *reported_size : files[open_handles.at(handle)].size();
  return {true, size};
}

SeekAnswer FakeOs::seek_to_start(Handle handle) {
  const auto guard = lock();
  log(Call::seek_to_start, {}, static_cast<std::size_t>(handle));
  if (seek_to_start_fails) {
    return {};
  }
  positions_[handle] = 0;
  return {true, 0};
}

ReadAnswer FakeOs::read(Handle handle, unsigned char* into, std::size_t room) {
  const auto guard = lock();
  log(Call::read, {}, room);
  if (handle == DEVICE_HANDLE) {
    if (device_read_fails) {
      return {};
    }
    // The device has no position: each read starts again at its first byte.
    const std::size_t got = std::min(room, device_bytes.size());
    std::memcpy(into, device_bytes.data(), got);
    return {true, got};
  }
  if (read_fails || unreadable.contains(open_handles.at(handle))) {
    return {};
  }
  const std::string& content = files[open_handles.at(handle)];
  // The shortfall hides the end of the content while the size still counts it: with 100 bytes and
  // a shortfall of 30, reading stops at 70. The inner minimum keeps a shortfall larger than the
  // file from wrapping round.
  const std::size_t end = content.size() - std::min(read_shortfall, content.size());
  std::size_t& position = positions_[handle];
  const std::size_t got = position < end ? std::min(room, end - position) : 0;
  std::memcpy(into, content.data() + position, got);
  position += got;
  return {true, got};
}

ReadAnswer FakeOs::read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                           std::size_t room) {
  const auto guard = lock();
  log(Call::read_at, {}, room);
  if (read_fails || read_at_fails) {
    return {};
  }
  // Works from the given offset alone and leaves the handle's position untouched, so it can be
  // mixed with read.
  const std::string& content = files[open_handles.at(handle)];
  const std::size_t end = content.size() - std::min(read_shortfall, content.size());
  // An offset past the content (a file that says it is larger than it is)
  // reads nothing, as pread past the end does.
  if (offset >= end) {
    return {true, 0};
  }
  const std::size_t got = std::min<std::size_t>(room, end - offset);
  std::memcpy(into, content.data() + offset, got);
  return {true, got};
}

bool FakeOs::close(Handle handle) {
  const auto guard = lock();
  log(Call::close, {}, static_cast<std::size_t>(handle));
  // The handle is gone even when the close is reported as failed.
  open_handles.erase(handle);
  return !close_fails;
}

std::optional<FileIdentity> FakeOs::identity_of(std::string_view written, NameForm form) {
  const auto guard = lock();
  log(Call::identity_of, std::string(written));
  const auto path = path_of(written, false, form);
  if (!path || !files.contains(*path)) {
    return std::nullopt;
  }
  return identity(*path);
}

bool FakeOs::name_taken(std::string_view written, NameForm form) {
  const auto guard = lock();
  log(Call::name_taken, std::string(written));
  const auto path = path_of(written, false, form);
  // A directory takes a name as much as a file does. A name with no host path counts as free.
  return path && (files.contains(*path) || is_directory(*path));
}

bool FakeOs::rename(std::string_view current, std::string_view next, NameForm form,
                    const std::optional<FileIdentity>& file_read) {
  const auto guard = lock();
  log(Call::rename, std::string(current) + " -> " + std::string(next));
  const auto from = path_of(current, false, form);
  const auto to = path_of(next, false, form);
  // The new name must be free of files and directories. Without case in names, a change of case
  // alone is refused too: both names resolve to the one stored spelling.
  if (!from || !to || !files.contains(*from) || files.contains(*to) || is_directory(*to)) {
    return false;
  }
  if (file_read && identity(*from) != *file_read) {
    return false;  // another file took the name since it was read
  }
  // Taken before the move because the file keeps its identity under the new name. The old entry is
  // erased so that a later file of the old name gets a number of its own.
  const FileIdentity moved = identity(*from);
  files[*to] = std::move(files[*from]);
  files.erase(*from);
  indexes_.erase(*from);
  indexes_[*to] = moved.index;
  // A handle open on the file (a reader of the read-ahead may hold one)
  // reads on under its new name.
  for (auto& [handle, path] : open_handles) {
    if (path == *from) {
      path = *to;
    }
  }
  return true;
}

void FakeOs::install_interrupt_handler() {
  const auto guard = lock();
  log(Call::install_interrupt);
}
void FakeOs::restore_interrupt_key() {
  const auto guard = lock();
  log(Call::restore_interrupt);
}

bool FakeOs::take_interrupt_request() {
  const auto guard = lock();
  log(Call::take_interrupt);
  // Asking clears the request, so one interrupt is reported once.
  const bool pending = interrupt_pending;
  interrupt_pending = false;
  return pending;
}

void FakeOs::end_process(std::uint8_t status) {
  log(Call::end_process, {}, status);
  // Throwing stands in for a call that does not return: nothing after it in the program runs, and
  // run_to_end picks up the status.
  throw ProcessEnded{status};
}

// A reader of the read-ahead: the double's own requests, logged as the
// batch's are, for names in a directory of its own.
class FakeReader final : public FileReader {
 public:
  explicit FakeReader(FakeOs& os) : FileReader(os), os_(os) {}

  void read_in(std::string_view directory, NameForm form) override {
    const auto guard = os_.lock();
    // Three states follow: no value for a directory that has no host path, an empty string for the
    // starting directory, otherwise a path. Whether the directory exists is not checked here; that
    // shows when a file is opened.
    directory_.reset();
    if (directory.empty()) {
      directory_.emplace();
    } else if (const auto host = fake_host_path(directory, form == NameForm::whole)) {
      directory_ = os_.as_stored(normal_path(*host));
    }
  }
  std::uint8_t current_drive() override { return os_.current_drive(); }
  OpenAnswer open_file(const OpenName& name) override {
    // Such names are refused before the double is asked, so the attempt is neither logged nor
    // counted, and the flag tells the refusal from a real one.
    if (name.as_it_stands) {
      left_to_the_batch = true;
      return open_refused(OS_ACCESS_DENIED);
    }
    if (!directory_) {
      return open_refused(OS_PATH_NOT_FOUND);
    }
    const auto guard = os_.lock();
    // Counts attempts, including those the double then refuses. The lock is held over both steps,
    // so the count and the log agree for other threads.
    ++os_.reader_opens;
    return os_.open_in(*directory_, name);
  }
  void raise_handle_limit(unsigned handles) override { os_.raise_handle_limit(handles); }
  SeekAnswer seek_to_end(Handle handle) override { return os_.seek_to_end(handle); }
  SeekAnswer seek_to_start(Handle handle) override { return os_.seek_to_start(handle); }
  ReadAnswer read(Handle handle, unsigned char* into, std::size_t room) override {
    return os_.read(handle, into, room);
  }
  ReadAnswer read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                     std::size_t room) override {
    return os_.read_at(handle, offset, into, room);
  }
  bool close(Handle handle) override { return os_.close(handle); }

 private:
  FakeOs& os_;
  std::optional<std::string> directory_;
};

std::unique_ptr<FileReader> FakeOs::file_reader() {
  const auto guard = lock();
  // The test sets how many readers can be had; after that callers get null. The number is not
  // raised again when a reader is destroyed. A reader keeps a reference to the double, which must
  // outlive it.
  if (readers_available == 0) {
    return nullptr;
  }
  --readers_available;
  return std::make_unique<FakeReader>(*this);
}

std::uint8_t run_to_end(Run& run) {
  try {
    // A status returned by run_program is passed to end_process, which throws; an end requested
    // deeper in the program throws from there. Both arrive at the same catch.
    run.os.end_process(run_program(run));
  } catch (const ProcessEnded& ended) {
    return ended.status;
  }
  return 0;  // not reached: the double's process end throws
}

}  // namespace queltrix::testing
