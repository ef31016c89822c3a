// Every contact of the program with the outside world goes through this
// interface. The program speaks its own terms here: operating-system error
// codes in the numbering its error table uses, names as the user wrote them.
// Each host has one side of it (POSIX, Windows) and the tests have a double.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace queltrix {

// The command text holds at most this many characters.
inline constexpr std::size_t COMMAND_TEXT_LIMIT = 127;

// Error codes the host answers with, in the numbering of the error table.
enum OsError : std::uint16_t {
  OS_OK = 0,
  OS_FILE_NOT_FOUND = 2,
  OS_PATH_NOT_FOUND = 3,
  OS_TOO_MANY_OPEN_FILES = 4,
  OS_ACCESS_DENIED = 5,
  OS_WRITE_PROTECTED = 19,
  OS_DRIVE_NOT_READY = 21,
  OS_GENERAL_FAILURE = 31,
  OS_SHARING_VIOLATION = 32,
  OS_CANNOT_MAKE_ENTRY = 82,
  OS_CRITICAL_ERROR_FAIL = 83,
  OS_OPEN_FAILED = 110,
  OS_INVALID_HANDLE = 128,
  OS_NAME_TOO_LONG = 206,
};

// An open file as the host knows it: a descriptor, a Windows handle. Opaque to
// the program, which only hands it back.
enum class Handle : std::intptr_t {};
inline constexpr Handle NO_HANDLE{-1};

// Which file a name reaches: its volume and its index there (device and
// inode; volume serial and file id, of up to 128 bits where ids are that wide).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t index_high = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The two forms a name reaches the host in; each request that takes a name
// is told which. An 8.3 name is written for a drive-letter system (a drive,
// a colon, "\\" or "/" between components) and the host maps it onto its own
// paths; a whole name is a path as the host has it, taken as it stands on
// POSIX and as the UTF-8 of its wide name on Windows.
enum class NameForm : std::uint8_t { eight_three, whole };

// A file name as the open request receives it.
struct OpenName {
  std::string typed_form;      // drive, colon, path with its letters as typed
  bool as_it_stands = false;   // a pass-through name: no drive, no path rules
  bool drive_written = false;  // the drive was written; else it is the current one
  NameForm form = NameForm::eight_three;
};

struct OpenAnswer {
  Handle handle = NO_HANDLE;
  std::uint16_t error = OS_OK;
  FileIdentity identity;  // of the file opened, when the open succeeded
  // The file's size as the open learnt it, where it did: the capture then
  // needs no seeks to find it. The file's position is at its start.
  std::optional<std::uint64_t> size;
};

inline OpenAnswer open_refused(std::uint16_t error) {
  return {NO_HANDLE, error, {}, std::nullopt};
}

// Which of the program's own open files a file is.
enum class FileUse : std::uint8_t { none, standard_output, list };

struct ReadAnswer {
  bool ok = false;
  std::size_t count = 0;
  bool interrupted = false;  // the interrupt key ended the wait for bytes
};

struct SeekAnswer {
  bool ok = false;
  std::uint64_t position = 0;
};

// How many files a batch may have read at once, ahead of the one it is
// renaming, and when to begin: threads 0 reads every file in order, on the
// batch's own thread.
struct ReadAheadPlan {
  unsigned threads = 0;
  std::size_t window = 1;       // entries held at once, the one in hand among them
  std::size_t after_names = 0;  // names read in order before the readers start
  // The batch's thread reads an entry no reader has begun rather than wait
  // for one to begin it.
  bool takes_back_unbegun = true;
};

// The plan for a process that may run on this many cores. Many requests at
// once help wherever a request waits on the device: an SSD and a network
// file system answer a queue faster than one request at a time, a disk
// reorders it. A core is left to the batch's own thread, which bounds the
// batch beyond 16 readers. On two cores a file already in the cache is read
// faster than one reader is handed it and woken (a batch of 30,000 such
// files took 1.7 times as long with one): the batch reads in order there.
// The first names are read in order too: a short list does not pay for
// starting threads.
inline ReadAheadPlan read_ahead_plan_for_cores(unsigned cores) {
  if (cores < 3) {
    return {};
  }
  const unsigned threads = cores - 1 < 16 ? cores - 1 : 16;
  return {threads, 4 * std::size_t{threads}, 16};
}

class FileReader;

class OsServices {
 public:
  virtual ~OsServices() = default;

  // The raw text after the program's name, all of it: a run keeps 127
  // characters of it; a batch and an undo take the path of their list from
  // it uncut.
  virtual std::string command_text() = 0;
  // The program's arguments one by one, as the host splits them: the shell's
  // words on POSIX; on Windows the command line split by its rules.
  virtual std::vector<std::string> arguments() = 0;
  // The names an argument that is a name stands for: on Windows `*` and `?`
  // in its last component expanded to the names they match, in name order,
  // as Windows tools do (the argument itself when nothing matches); on POSIX
  // the argument itself, since the shell has expanded it.
  virtual std::vector<std::string> names_matching(const std::string& argument) = 0;
  // The characters that separate a path's components in names of the form.
  virtual std::string_view name_separators(NameForm form) = 0;
  // The longest last component a name may have.
  virtual std::size_t component_limit() = 0;

  // One write request; answers how many bytes went out. A single run does
  // not examine it; a batch does, since its output is the log of its renames.
  virtual std::size_t write_stdout(const char* bytes, std::size_t count) = 0;
  // The next byte of standard input, or -1 at its end.
  virtual int read_stdin_byte() = 0;

  // The list a batch reads: standard input, unless a file is named for it
  // here (a host path, as typed, in the form of the batch's names).
  virtual std::uint16_t open_list(std::string_view path, NameForm form) = 0;
  // The next bytes of the list; a count of 0 at its end.
  virtual ReadAnswer read_list(char* into, std::size_t room) = 0;
  // The list's size when it is a regular file, for the progress line.
  virtual std::optional<std::uint64_t> list_size() = 0;
  // Whether the list is the file standard output writes to: a batch would
  // read its own log back.
  virtual bool list_is_standard_output() = 0;
  // Whether the file is one the program itself has open: the regular file
  // standard output writes to, or the list (a batch's names, an undo's log).
  // Each of the two is looked at once, the first time it is asked about.
  virtual FileUse use_of(const FileIdentity& file) = 0;
  // Whether the list is read from a terminal, and the keys that end it there.
  virtual bool list_is_terminal() = 0;
  virtual std::string_view end_of_input_keys() = 0;
  // The code page of a list that is not UTF-8, asked once for the whole
  // list: on Windows the console's input code page (the OEM one without a
  // console), which cmd's dir writes; none where a list's bytes are its
  // names as they stand (POSIX, a console in UTF-8).
  virtual std::optional<std::uint32_t> list_code_page() = 0;
  // Bytes of that code page as UTF-8. A text with a byte the page cannot
  // decode keeps no guess: each byte outside ASCII becomes U+FFFD.
  virtual std::string utf8_of_code_page(std::uint32_t page, std::string_view bytes) = 0;

  // Names of files are taken relative to this directory from here on (a host
  // path; relative ones from the directory the program started in, empty for
  // that directory itself). The directory is held, not looked up again by name.
  virtual std::uint16_t enter_directory(std::string_view path, NameForm form) = 0;
  // The longest path the host takes, in bytes of the names as written.
  virtual std::size_t path_limit() = 0;
  // Which directory names are taken in now.
  virtual std::optional<FileIdentity> directory_identity() = 0;
  // A name as the host compares names: two names with one key name one entry.
  virtual std::string name_key(std::string_view own_name, NameForm form) = 0;
  // Whether a whole name reaches the file it names, unchanged: POSIX takes
  // every one; Windows cannot decode bytes that are not UTF-8 and drops the
  // periods and blanks a component ends in.
  virtual bool takes_whole_name(std::string_view name) = 0;

  // Standard error is only for a person at a terminal: the progress of a
  // batch, the usage text, the prompt of a list typed in.
  virtual bool stderr_is_terminal() = 0;
  // The terminal's width in columns, 80 where it does not say.
  virtual std::size_t stderr_width() = 0;
  // Whether standard output goes to the terminal standard error shows.
  virtual bool stdout_on_stderr_terminal() = 0;
  virtual void write_stderr(const char* bytes, std::size_t count) = 0;
  // A clock in milliseconds that never goes back, for the progress line's pace.
  virtual std::uint64_t clock_ms() = 0;

  // 1 for A.
  virtual std::uint8_t current_drive() = 0;
  // Open an existing regular file read-only, denying others write access;
  // never create.
  virtual OpenAnswer open_file(const OpenName& name) = 0;
  virtual void raise_handle_limit(unsigned handles) = 0;
  // Open a device by its name, read-only, no sharing restriction.
  virtual OpenAnswer open_device(std::string_view device) = 0;
  virtual SeekAnswer seek_to_end(Handle handle) = 0;
  virtual SeekAnswer seek_to_start(Handle handle) = 0;
  virtual ReadAnswer read(Handle handle, unsigned char* into, std::size_t room) = 0;
  // One read at an offset from the file's start, in one request.
  virtual ReadAnswer read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                             std::size_t room) = 0;
  virtual bool close(Handle handle) = 0;

  // Names below are rename names: as written, resolved the way the rename
  // resolves them.
  // The regular file the name reaches now (through a link, as the open
  // reaches it); none when it reaches no regular file.
  virtual std::optional<FileIdentity> identity_of(std::string_view written, NameForm form) = 0;
  // Where a name that is a symbolic link leads: each entry the links on the
  // way name, in order, by the directory it is in and its own name there;
  // none for a name that is no link. A dry run needs it: a link leads
  // nowhere once the entry it names is renamed.
  struct LinkStep {
    FileIdentity directory;
    std::string own_name;
  };
  virtual std::vector<LinkStep> links_followed(std::string_view written, NameForm form) = 0;
  // Whether the name is taken by any entry (file, directory, the file itself
  // under other letters). A name the host cannot look at counts as taken.
  virtual bool name_taken(std::string_view written, NameForm form) = 0;
  // Give the file its new name; never replaces an existing file. A side that
  // renames through a handle checks the identity of the file that was read on
  // it and refuses a name that reaches another file by now; a side that
  // renames by name leaves that check to the rename stage's look just before.
  virtual bool rename(std::string_view current, std::string_view next, NameForm form,
                      const std::optional<FileIdentity>& file_read) = 0;
  // Whether this side's rename makes that check itself.
  virtual bool rename_checks_the_file_read() = 0;

  // What reading ahead can gain here: the cores, and what the host's files
  // answer to many requests at once.
  virtual ReadAheadPlan read_ahead_plan() = 0;
  // A reader for one thread of the read-ahead: the capture's requests for
  // files of any directory, safe to make beside this object's. None when the
  // host cannot give one (no memory, or no reader on this host).
  virtual std::unique_ptr<FileReader> file_reader() = 0;

  // The interrupt key only records a request from here on.
  virtual void install_interrupt_handler() = 0;
  // The interrupt key gets its ordinary effect back.
  virtual void restore_interrupt_key() = 0;
  // Reads and clears the interrupt request.
  virtual bool take_interrupt_request() = 0;

  // The process ends with the given status.
  [[noreturn]] virtual void end_process(std::uint8_t status) = 0;
};

}  // namespace queltrix
