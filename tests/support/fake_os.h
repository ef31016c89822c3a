// A test double of the operating-system services: an in-memory file system,
// scripted answers and a log of every request.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/os_services.h"
#include "run/run.h"

namespace queltrix::testing {

enum class Call {
  command_text,
  write_stdout,
  read_stdin,
  current_drive,
  open_file,
  raise_handle_limit,
  open_device,
  seek_to_end,
  seek_to_start,
  read,
  read_at,
  close,
  identity_of,
  name_taken,
  rename,
  install_interrupt,
  restore_interrupt,
  take_interrupt,
  end_process,
  open_list,
  read_list,
  enter_directory,
  utf8_of_code_page,
};

struct Request {
  Call call;
  std::string text;      // name, or bytes written
  std::size_t size = 0;  // room of a read, handle limit, exit status
};

// How the double ends the process: the status travels up to the test.
struct ProcessEnded {
  std::uint8_t status;
};

class FakeOs final : public OsServices {
 public:
  // What the double answers.
  std::string command;
  std::vector<std::string> argument_words;  // the arguments; else the command split at blanks
  std::string stdin_bytes;
  std::uint8_t drive = 3;
  std::map<std::string, std::string> files;    // host path to content
  std::set<std::string> directories;           // beside those that hold a file
  std::deque<std::uint16_t> open_errors;       // answered to the next opens, in turn
  std::optional<std::uint64_t> reported_size;  // by the open and the seek to the end
  bool open_gives_size = true;                 // else the capture seeks to find it
  bool seek_to_end_fails = false;
  bool seek_to_start_fails = false;
  bool read_fails = false;
  bool read_at_fails = false;      // the read at an offset alone
  std::size_t read_shortfall = 0;  // the file shrank by this many bytes after the open
  bool close_fails = false;
  bool device_opens = false;
  std::string device_bytes;
  bool device_read_fails = false;
  std::function<void(FakeOs&, const Request&)> on_request;
  bool interrupt_pending = false;
  std::optional<std::size_t> stdout_room;         // writes fail once this much went out
  std::optional<std::size_t> list_read_fails_at;  // the list's read fails at this byte
  std::size_t list_block = 7;                     // a read of the list gives at most this much
  std::set<std::string> unsearchable;             // directories that cannot be entered
  std::size_t limit_of_paths = 4095;
  bool stderr_terminal = false;
  std::size_t terminal_width = 80;
  bool stdout_terminal = false;  // standard output on the terminal standard error shows
  bool list_terminal = false;    // the list is typed at a terminal
  bool list_is_stdout = false;   // the list is the file standard output writes to
  // The files standard output writes to and the list is, by their paths.
  std::optional<std::string> stdout_file;
  std::optional<std::string> list_file;
  bool names_have_case = true;  // else names compare as Windows compares them, in every request
  bool windows_names = false;   // whole names are taken only as Windows takes them
  bool rename_checks = false;   // the rename checks the file read itself, as on Windows
  std::optional<std::size_t> list_interrupted_at;  // the interrupt key ends the wait here
  // The code page the double says a list's writer used. Whatever its number,
  // the double decodes it as Latin-1: each byte is the code point of its value.
  std::optional<std::uint32_t> list_page;
  std::uint64_t now_ms = 0;
  std::uint64_t clock_step_ms = 0;  // the clock moves on by this at every look
  // Reading ahead: none unless a test asks for it. Readers beyond the count
  // available cannot be made, as when memory runs out.
  ReadAheadPlan plan_of_read_ahead;
  std::size_t readers_available = 64;
  std::set<std::string> unreadable;  // host paths whose reads fail

  // What the double saw.
  std::vector<Request> requests;
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::map<Handle, std::string> open_handles;  // handle to host path
  std::size_t reader_opens = 0;                // opens a reader of the read-ahead made

  std::size_t count(Call call) const;
  // A new process on the same files: standard input and the list from the start.
  void restart();
  // Another file takes the name: same path, new identity.
  void replace_file(const std::string& path, std::string content);
  // Requests to files and devices: no console writes, interrupt handling or process end.
  std::vector<Call> file_requests() const;

  std::string command_text() override;
  std::vector<std::string> arguments() override;
  std::vector<std::string> names_matching(const std::string& argument) override;
  // Whole names are taken as a POSIX host takes them.
  std::string_view name_separators(NameForm form) override {
    return form == NameForm::whole ? "/" : "\\/";
  }
  std::size_t component_limit() override { return 255; }
  std::size_t write_stdout(const char* bytes, std::size_t count) override;
  int read_stdin_byte() override;
  std::uint16_t open_list(std::string_view path, NameForm form) override;
  ReadAnswer read_list(char* into, std::size_t room) override;
  std::optional<std::uint64_t> list_size() override;
  bool list_is_standard_output() override;
  FileUse use_of(const FileIdentity& file) override;
  bool list_is_terminal() override;
  std::string_view end_of_input_keys() override;
  std::optional<std::uint32_t> list_code_page() override { return list_page; }
  std::string utf8_of_code_page(std::uint32_t page, std::string_view bytes) override;
  std::uint16_t enter_directory(std::string_view path, NameForm form) override;
  std::size_t path_limit() override;
  std::optional<FileIdentity> directory_identity() override;
  std::string name_key(std::string_view own_name, NameForm form) override;
  bool takes_whole_name(std::string_view name) override;
  bool stderr_is_terminal() override;
  std::size_t stderr_width() override;
  bool stdout_on_stderr_terminal() override;
  void write_stderr(const char* bytes, std::size_t count) override;
  std::uint64_t clock_ms() override;
  std::uint8_t current_drive() override;
  OpenAnswer open_file(const OpenName& name) override;
  void raise_handle_limit(unsigned handles) override;
  OpenAnswer open_device(std::string_view device) override;
  SeekAnswer seek_to_end(Handle handle) override;
  SeekAnswer seek_to_start(Handle handle) override;
  ReadAnswer read(Handle handle, unsigned char* into, std::size_t room) override;
  ReadAnswer read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                     std::size_t room) override;
  bool close(Handle handle) override;
  std::optional<FileIdentity> identity_of(std::string_view written, NameForm form) override;
  std::vector<LinkStep> links_followed(std::string_view written, NameForm form) override;
  bool name_taken(std::string_view written, NameForm form) override;
  bool rename(std::string_view current, std::string_view next, NameForm form,
              const std::optional<FileIdentity>& file_read) override;
  bool rename_checks_the_file_read() override { return rename_checks; }
  ReadAheadPlan read_ahead_plan() override { return plan_of_read_ahead; }
  std::unique_ptr<FileReader> file_reader() override;
  void install_interrupt_handler() override;
  void restore_interrupt_key() override;
  bool take_interrupt_request() override;
  [[noreturn]] void end_process(std::uint8_t status) override;

 private:
  friend class FakeReader;
  // The readers of a batch's read-ahead make their requests from threads of
  // their own: every request holds this, a test's hook on a request too.
  struct RequestLock {
    std::recursive_mutex mutex;
    RequestLock() = default;
    RequestLock(const RequestLock&) {}
    RequestLock& operator=(const RequestLock&) { return *this; }
  };
  std::unique_lock<std::recursive_mutex> lock() const {
    return std::unique_lock(request_lock_.mutex);
  }
  mutable RequestLock request_lock_;

  void log(Call call, std::string text = {}, std::size_t size = 0);
  OpenAnswer open_in(const std::string& directory, const OpenName& name);

  FileIdentity identity(const std::string& path);
  // A written name as a path of the double, from the directory entered.
  std::optional<std::string> path_of(std::string_view written, bool as_it_stands,
                                     NameForm form) const;
  std::optional<std::string> path_in(const std::string& directory, std::string_view written,
                                     bool as_it_stands, NameForm form) const;
  bool is_directory(const std::string& path) const;
  // A path as the double holds it: where names have no case, the spelling of
  // the file or directory it names (its own spelling first, when two differ
  // only in case), else as it stands.
  std::string as_stored(const std::string& path) const;

  static constexpr Handle DEVICE_HANDLE{100};
  std::intptr_t next_handle_ = 3;
  std::map<std::string, std::uint64_t> indexes_;  // a file's index follows it through renames
  std::uint64_t next_index_ = 1;
  std::map<Handle, std::size_t> positions_;
  std::size_t stdin_position_ = 0;
  std::string directory_;  // entered by a batch; empty: where the program started
  std::string list_;
  bool list_named_ = false;
};

// The double's names: drive C is its one drive, whose "C:" is dropped; any
// other drive names nothing. Both slashes separate; the path uses "/".
std::optional<std::string> fake_host_path(std::string_view written, bool as_it_stands);

// Runs the whole program over the double; returns its exit status.
std::uint8_t run_to_end(Run& run);

}  // namespace queltrix::testing
