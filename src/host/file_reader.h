// A view of the host for one thread of a batch's read-ahead: it makes only
// the capture's requests (the drive, the open with its look, identity check
// and lock, the reads, the close) for files of a directory it is told, and
// never touches what the batch's own thread holds: no directory is entered,
// no console written or read, no device opened, the interrupt request is
// left for the batch to take.
#pragma once

#include <cstdlib>

#include "host/os_services.h"

namespace queltrix {

class FileReader : public OsServices {
 public:
  // The names the host's own rules are asked about are the host's.
  explicit FileReader(OsServices& host) : host_(host) {}

  // Called on the reader's thread before its first request.
  virtual void begin_on_thread() {}
  // Names of files are taken relative to this directory (a host path, as a
  // batch's listed name gives it) from here on, for this reader alone.
  virtual void read_in(std::string_view directory, NameForm form) = 0;

  // The host's rules, which hold no state.
  std::string_view name_separators(NameForm form) override { return host_.name_separators(form); }
  std::size_t component_limit() override { return host_.component_limit(); }
  std::size_t path_limit() override { return host_.path_limit(); }
  std::string name_key(std::string_view own_name, NameForm form) override {
    return host_.name_key(own_name, form);
  }
  bool takes_whole_name(std::string_view name) override { return host_.takes_whole_name(name); }

  // A pass-through name and a device are read in order by the batch itself:
  // a reader asked for one refuses and says so here.
  bool left_to_the_batch = false;
  OpenAnswer open_device(std::string_view) override {
    left_to_the_batch = true;
    return open_refused(OS_ACCESS_DENIED);
  }

  // Nothing else of the process is the reader's: inert answers.
  std::string command_text() override { return {}; }
  std::vector<std::string> arguments() override { return {}; }
  std::vector<std::string> names_matching(const std::string& argument) override {
    return {argument};
  }
  FileUse use_of(const FileIdentity&) override { return FileUse::none; }
  std::optional<std::uint32_t> list_code_page() override { return std::nullopt; }
  std::string utf8_of_code_page(std::uint32_t, std::string_view bytes) override {
    return std::string(bytes);
  }
  std::vector<LinkStep> links_followed(std::string_view, NameForm) override { return {}; }
  std::size_t write_stdout(const char*, std::size_t) override { return 0; }
  int read_stdin_byte() override { return -1; }
  std::uint16_t open_list(std::string_view, NameForm) override { return OS_ACCESS_DENIED; }
  ReadAnswer read_list(char*, std::size_t) override { return {}; }
  std::optional<std::uint64_t> list_size() override { return std::nullopt; }
  bool list_is_standard_output() override { return false; }
  bool list_is_terminal() override { return false; }
  std::string_view end_of_input_keys() override { return {}; }
  std::uint16_t enter_directory(std::string_view, NameForm) override { return OS_ACCESS_DENIED; }
  std::optional<FileIdentity> directory_identity() override { return std::nullopt; }
  bool stderr_is_terminal() override { return false; }
  std::size_t stderr_width() override { return 80; }
  bool stdout_on_stderr_terminal() override { return false; }
  void write_stderr(const char*, std::size_t) override {}
  std::uint64_t clock_ms() override { return 0; }
  std::optional<FileIdentity> identity_of(std::string_view, NameForm) override {
    return std::nullopt;
  }
  bool name_taken(std::string_view, NameForm) override { return true; }
  bool rename(std::string_view, std::string_view, NameForm,
              const std::optional<FileIdentity>&) override {
    return false;
  }
  bool rename_checks_the_file_read() override { return false; }
  ReadAheadPlan read_ahead_plan() override { return {}; }
  std::unique_ptr<FileReader> file_reader() override { return nullptr; }
  void install_interrupt_handler() override {}
  void restore_interrupt_key() override {}
  bool take_interrupt_request() override { return false; }
  // Only the batch's own thread ends the process.
  [[noreturn]] void end_process(std::uint8_t) override { std::abort(); }

 protected:
  OsServices& host_;
};

}  // namespace queltrix
