// The operating-system services on a Windows host.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/os_services.h"
#include "host/windows_names.h"

namespace queltrix {

class WindowsServices final : public OsServices {
 public:
  // The arguments are not read: the command text is the raw command line.
  WindowsServices(int argc, char** argv);

  std::string command_text() override;
  std::vector<std::string> arguments() override;
  std::vector<std::string> names_matching(const std::string& argument) override;
  std::string_view name_separators(NameForm form) override;
  std::size_t component_limit() override;
  std::size_t write_stdout(const char* bytes, std::size_t count) override;
  int read_stdin_byte() override;
  std::uint16_t open_list(std::string_view path, NameForm form) override;
  ReadAnswer read_list(char* into, std::size_t room) override;
  std::optional<std::uint64_t> list_size() override;
  bool list_is_standard_output() override;
  FileUse use_of(const FileIdentity& file) override;
  bool list_is_terminal() override;
  std::string_view end_of_input_keys() override;
  std::optional<std::uint32_t> list_code_page() override;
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
  bool rename_checks_the_file_read() override { return true; }
  ReadAheadPlan read_ahead_plan() override;
  std::unique_ptr<FileReader> file_reader() override;
  void install_interrupt_handler() override;
  void restore_interrupt_key() override;
  bool take_interrupt_request() override;
  [[noreturn]] void end_process(std::uint8_t status) override;

 private:
  // The directory the program started in, asked for once.
  const std::wstring& start_directory();

  void* list_;  // standard input, or the list file named instead
  // The disk files standard output and the list are, once looked at.
  std::optional<std::optional<FileIdentity>> stdout_file_;
  std::optional<std::optional<FileIdentity>> list_file_;
  // Standard input is a list only once a batch or an undo takes it as one.
  bool list_taken_ = false;
  std::wstring start_;  // the directory the program started in, once a batch asks
  ConsoleText stdout_text_;
  ConsoleText stderr_text_;
};

}  // namespace queltrix
