#include "host/posix_services.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <new>

#include "host/file_reader.h"
#include "host/host_services.h"
#include "host/posix_names.h"

namespace queltrix {
namespace {

volatile std::sig_atomic_t interrupt_requested = 0;

extern "C" void record_interrupt(int) {
  interrupt_requested = 1;
}

bool is_directory(int base, const std::string& path) {
  struct stat st {};
  return ::fstatat(base, path.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// A missing file in a directory that exists is "file not found"; a missing
// directory on the way is "path not found".
std::uint16_t missing_name_error(int base, const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? std::string(".")
                                : slash == 0               ? std::string("/")
                                                           : path.substr(0, slash);
  return is_directory(base, directory) ? OS_FILE_NOT_FOUND : OS_PATH_NOT_FOUND;
}

int descriptor(Handle handle) {
  return static_cast<int>(handle);
}

FileIdentity identity_from(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::uint16_t open_error(int error, int base, const std::string& path) {
  switch (error) {
    case ENOENT:
      return missing_name_error(base, path);
    case ENOTDIR:
      return OS_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return OS_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return OS_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return OS_NAME_TOO_LONG;
    case EROFS:
      return OS_WRITE_PROTECTED;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return OS_DRIVE_NOT_READY;
    default:
      return OS_GENERAL_FAILURE;
  }
}

// Deny-write: a shared lock on all of the file that no writer's lock can join.
// Only a conflicting lock refuses the open; a file system that cannot lock at
// all is read without one.
bool take_shared_lock(int fd) {
  struct flock lock {};
  lock.l_type = F_RDLCK;
  lock.l_whence = SEEK_SET;
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    return true;
  }
  if (errno == EINVAL) {  // no open-file-description locks here
    if (::fcntl(fd, F_SETLK, &lock) == 0) {
      return true;
    }
  }
  return errno != EAGAIN && errno != EACCES;
}

// A read that a signal cut short is made again.
template <typename Read>
ReadAnswer read_again_if_cut(Read read) {
  for (;;) {
    const ssize_t got = read();
    if (got >= 0) {
      return {true, static_cast<std::size_t>(got)};
    }
    if (errno != EINTR) {
      return {};
    }
  }
}

ReadAnswer read_descriptor(int fd, void* into, std::size_t room) {
  return read_again_if_cut([&] { return ::read(fd, into, room); });
}

ReadAnswer read_descriptor_at(int fd, std::uint64_t offset, void* into, std::size_t room) {
  return read_again_if_cut([&] { return ::pread(fd, into, room, static_cast<off_t>(offset)); });
}

// To the end (its position is the file's size), or back to the start.
SeekAnswer seek(Handle handle, int whence) {
  const off_t position = ::lseek(descriptor(handle), 0, whence);
  if (position < 0 || (whence == SEEK_SET && position != 0)) {
    return {};
  }
  return {true, static_cast<std::uint64_t>(position)};
}

void raise_limit(unsigned handles) {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= handles) {
    return;
  }
  limit.rlim_cur = limit.rlim_max < handles ? limit.rlim_max : handles;
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool rename_without_replacing(int base, const std::string& from, const std::string& to) {
  // Nothing here renames by a descriptor: the rename stage's look at the
  // name just before is the check of the file that was read, and the moment
  // between that look and this rename remains.
  if (::renameat2(base, from.c_str(), base, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return false;
  }
  // The file system cannot refuse a replacing rename: a new link does,
  // atomically. The old name is removed only while it still reaches the file
  // that was linked; a file put under it meanwhile is left alone, and the new
  // link goes again. What remains is the moment between that look and the
  // removal.
  struct stat linked {};
  if (::fstatat(base, from.c_str(), &linked, AT_SYMLINK_NOFOLLOW) != 0 ||
      ::linkat(base, from.c_str(), base, to.c_str(), 0) != 0) {
    return false;
  }
  struct stat still {};
  if (::fstatat(base, from.c_str(), &still, AT_SYMLINK_NOFOLLOW) != 0 ||
      !same_file(linked, still) || ::unlinkat(base, from.c_str(), 0) != 0) {
    ::unlinkat(base, to.c_str(), 0);
    return false;
  }
  return true;
}

// Opening a device can act (a serial line raises its modem lines, a tape
// rewinds): look first, and open only a regular file.
OpenAnswer open_regular_file(int base, const std::string& path) {
  struct stat looked {};
  if (::fstatat(base, path.c_str(), &looked, 0) != 0) {
    return open_refused(open_error(errno, base, path));
  }
  if (!S_ISREG(looked.st_mode)) {
    return open_refused(OS_ACCESS_DENIED);
  }
  // Never block (a FIFO put there since the look), never take a terminal.
  const int fd = ::openat(base, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return open_refused(open_error(errno, base, path));
  }
  // The file opened must be the one looked at. A type check that fails is a
  // failure to open like any other, not a refusal of access.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return open_refused(OS_GENERAL_FAILURE);
  }
  if (!S_ISREG(st.st_mode) || !same_file(st, looked)) {
    ::close(fd);
    return open_refused(OS_ACCESS_DENIED);
  }
  if (!take_shared_lock(fd)) {
    ::close(fd);
    return open_refused(OS_SHARING_VIOLATION);
  }
  // The fstat that proved the file also gives its size.
  return {Handle{fd}, OS_OK, identity_from(st), static_cast<std::uint64_t>(st.st_size)};
}

}  // namespace

PosixServices::PosixServices(int argc, char** argv)
    : argc_(argc), argv_(argv), base_(AT_FDCWD), list_(STDIN_FILENO) {
  // A reader that went away must not end the run: writes just fail.
  ::signal(SIGPIPE, SIG_IGN);
}

std::vector<std::string> PosixServices::arguments() {
  return {argv_ + (argc_ > 0 ? 1 : 0), argv_ + argc_};
}

std::vector<std::string> PosixServices::names_matching(const std::string& argument) {
  return {argument};
}

// A whole name is a path as the kernel takes it: no drive, no backslash.
std::string_view PosixServices::name_separators(NameForm form) {
  return form == NameForm::whole ? "/" : "\\/";
}

std::size_t PosixServices::component_limit() {
  return NAME_MAX;
}

std::string PosixServices::command_text() {
  std::string text;
  for (int i = 1; i < argc_; ++i) {
    text += ' ';
    text += argv_[i];
  }
  return text;
}

std::size_t PosixServices::write_stdout(const char* bytes, std::size_t count) {
  for (;;) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes, count);
    if (written >= 0) {
      return static_cast<std::size_t>(written);
    }
    if (errno != EINTR) {
      return 0;
    }
  }
}

// The open never waits: a FIFO's would wait there for a writer, where the
// interrupt key cannot end the wait. The reads wait instead, and Linux
// reports a FIFO ready only once a writer has come. The list's path is the
// kernel's in either form.
std::uint16_t PosixServices::open_list(std::string_view path, NameForm) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return open_error(errno, AT_FDCWD, name);
  }
  // A directory opens here but cannot be read; Windows refuses its open.
  // Both are refused before anything is read: 065, as for a file's name.
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return OS_ACCESS_DENIED;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return OS_GENERAL_FAILURE;
  }
  list_ = fd;
  list_taken_ = true;
  return OS_OK;
}

// The list may come slowly (a pipe, a FIFO, a terminal): the interrupt key
// ends the wait, and a pipe its producer left non-blocking is waited on.
ReadAnswer PosixServices::read_list(char* into, std::size_t room) {
  list_taken_ = true;
  for (;;) {
    // A request that came just before the wait began would not cut it
    // short: the wait looks at the request every tenth of a second.
    if (interrupt_requested != 0) {
      return {false, 0, true};
    }
    struct pollfd waiting {
      list_, POLLIN, 0
    };
    const int ready = ::poll(&waiting, 1, 100);
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
      continue;  // the request, if one came, is seen at the top
    }
    const ssize_t got = ::read(list_, into, room);
    if (got >= 0) {
      return {true, static_cast<std::size_t>(got)};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      struct pollfd ready {
        list_, POLLIN, 0
      };
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) {
        if (interrupt_requested != 0) {
          return {false, 0, true};
        }
        continue;
      }
      return {};
    }
    if (errno != EINTR) {
      return {};
    }
    if (interrupt_requested != 0) {
      return {false, 0, true};
    }
  }
}

std::optional<std::uint64_t> PosixServices::list_size() {
  struct stat st {};
  if (::fstat(list_, &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(st.st_size);
}

// The directory is held open and every later name is looked up from it, so a
// directory renamed or replaced meanwhile cannot send a rename elsewhere.
std::uint16_t PosixServices::enter_directory(std::string_view path, NameForm form) {
  if (base_ != AT_FDCWD) {
    ::close(base_);
    base_ = AT_FDCWD;
  }
  if (path.empty()) {
    return OS_OK;
  }
  const auto host = posix_host_path(path, form == NameForm::whole);
  if (!host) {
    return OS_PATH_NOT_FOUND;
  }
  // The process never changes its current directory: relative paths start
  // from the one it started in.
  const int fd = ::openat(AT_FDCWD, host->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? std::uint16_t{OS_PATH_NOT_FOUND} : open_error(errno, AT_FDCWD, *host);
  }
  base_ = fd;
  return OS_OK;
}

std::size_t PosixServices::path_limit() {
  return PATH_MAX - 1;
}

std::optional<FileIdentity> PosixServices::directory_identity() {
  struct stat st {};
  if ((base_ == AT_FDCWD ? ::stat(".", &st) : ::fstat(base_, &st)) != 0) {
    return std::nullopt;
  }
  return identity_from(st);
}

// Names have case here: a name is its own key.
std::string PosixServices::name_key(std::string_view own_name, NameForm) {
  return std::string(own_name);
}

// Every byte but "/" and NUL is a name's, and a name is used as it is.
bool PosixServices::takes_whole_name(std::string_view) {
  return true;
}

// Both are the same open file, or the same file opened twice; a terminal
// both read and written is not a file that grows.
bool PosixServices::list_is_standard_output() {
  struct stat list {};
  struct stat out {};
  return ::fstat(list_, &list) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 &&
         !S_ISCHR(list.st_mode) && same_file(list, out);
}

namespace {

std::optional<FileIdentity> regular_file_of(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return identity_from(st);
}

}  // namespace

FileUse PosixServices::use_of(const FileIdentity& file) {
  if (!stdout_file_) {
    stdout_file_ = regular_file_of(STDOUT_FILENO);
  }
  if (!list_file_ && list_taken_) {
    list_file_ = regular_file_of(list_);
  }
  if (*stdout_file_ == file) {
    return FileUse::standard_output;
  }
  return list_file_ && *list_file_ == file ? FileUse::list : FileUse::none;
}

bool PosixServices::list_is_terminal() {
  return ::isatty(list_) == 1;
}

std::string_view PosixServices::end_of_input_keys() {
  return "Ctrl-D";
}

// A list's bytes are its names as they stand here, whatever their encoding.
std::optional<std::uint32_t> PosixServices::list_code_page() {
  return std::nullopt;
}

// Never asked for: this side names no code page.
std::string PosixServices::utf8_of_code_page(std::uint32_t, std::string_view bytes) {
  return std::string(bytes);
}

bool PosixServices::stderr_is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

std::size_t PosixServices::stderr_width() {
  struct winsize size {};
  if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return 80;
  }
  return size.ws_col;
}

bool PosixServices::stdout_on_stderr_terminal() {
  struct stat out {};
  struct stat err {};
  return ::isatty(STDOUT_FILENO) == 1 && ::fstat(STDOUT_FILENO, &out) == 0 &&
         ::fstat(STDERR_FILENO, &err) == 0 && out.st_rdev == err.st_rdev;
}

void PosixServices::write_stderr(const char* bytes, std::size_t count) {
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, bytes, count);
}

std::uint64_t PosixServices::clock_ms() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

int PosixServices::read_stdin_byte() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 1) {
      return byte;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return -1;
  }
}

// C: this host's file system.
std::uint8_t PosixServices::current_drive() {
  return 3;
}

OpenAnswer PosixServices::open_file(const OpenName& name) {
  const auto path =
      posix_host_path(name.typed_form, name.as_it_stands || name.form == NameForm::whole);
  if (!path) {
    return open_refused(OS_PATH_NOT_FOUND);
  }
  return open_regular_file(base_, *path);
}

void PosixServices::raise_handle_limit(unsigned handles) {
  raise_limit(handles);
}

// This host has none of the serial, clock or keyboard devices: their open is
// refused without creating or touching a file of that name.
OpenAnswer PosixServices::open_device(std::string_view) {
  return open_refused(OS_ACCESS_DENIED);
}

SeekAnswer PosixServices::seek_to_end(Handle handle) {
  return seek(handle, SEEK_END);
}

SeekAnswer PosixServices::seek_to_start(Handle handle) {
  return seek(handle, SEEK_SET);
}

ReadAnswer PosixServices::read(Handle handle, unsigned char* into, std::size_t room) {
  return read_descriptor(descriptor(handle), into, room);
}

ReadAnswer PosixServices::read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                                  std::size_t room) {
  return read_descriptor_at(descriptor(handle), offset, into, room);
}

bool PosixServices::close(Handle handle) {
  return ::close(descriptor(handle)) == 0;
}

std::optional<FileIdentity> PosixServices::identity_of(std::string_view written, NameForm form) {
  const auto path = posix_host_path(written, form == NameForm::whole);
  struct stat st {};
  if (!path || path->empty() || ::fstatat(base_, path->c_str(), &st, 0) != 0 ||
      !S_ISREG(st.st_mode)) {
    return std::nullopt;
  }
  return identity_from(st);
}

std::vector<OsServices::LinkStep> PosixServices::links_followed(std::string_view written,
                                                                NameForm form) {
  std::vector<LinkStep> steps;
  const auto path = posix_host_path(written, form == NameForm::whole);
  if (!path || path->empty()) {
    return steps;
  }
  int directory = base_;  // the directory the name is looked up in; owned once opened here
  std::string name = *path;
  // As many links as the kernel follows before it gives up (ELOOP).
  for (int hops = 0; hops < 40; ++hops) {
    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(directory, name.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
      break;
    }
    const std::string_view to(target, static_cast<std::size_t>(length));
    const auto slash = to.rfind('/');
    const std::string own(slash == std::string_view::npos ? to : to.substr(slash + 1));
    // The target's directory: from the root, or from the link's own directory.
    std::string where = to.front() == '/' ? std::string() : name.substr(0, name.rfind('/') + 1);
    if (slash != std::string_view::npos) {
      where += to.substr(0, slash + 1);
    }
    const int next =
        ::openat(directory, where.empty() ? "." : where.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (next < 0 || own.empty() || ::fstat(next, &st) != 0) {
      if (next >= 0) {
        ::close(next);
      }
      break;
    }
    steps.push_back({identity_from(st), own});
    if (directory != base_) {
      ::close(directory);
    }
    directory = next;
    name = own;
  }
  if (directory != base_) {
    ::close(directory);
  }
  return steps;
}

bool PosixServices::name_taken(std::string_view written, NameForm form) {
  const auto path = posix_host_path(written, form == NameForm::whole);
  if (!path) {
    return false;  // a drive this host does not have holds no names
  }
  struct stat st {};
  if (path->empty() || ::fstatat(base_, path->c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    return true;
  }
  return errno != ENOENT && errno != ENOTDIR;
}

bool PosixServices::rename(std::string_view current, std::string_view next, NameForm form,
                           const std::optional<FileIdentity>&) {
  const auto from = posix_host_path(current, form == NameForm::whole);
  const auto to = posix_host_path(next, form == NameForm::whole);
  if (!from || !to || from->empty() || to->empty()) {
    return false;
  }
  return rename_without_replacing(base_, *from, *to);
}

void PosixServices::install_interrupt_handler() {
  struct sigaction action {};
  action.sa_handler = record_interrupt;
  // No restart: a read of the list that waits on its producer returns to
  // the batch, which acts on the request. Every other request that the
  // signal cuts short is made again.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

void PosixServices::restore_interrupt_key() {
  ::signal(SIGINT, SIG_DFL);
}

bool PosixServices::take_interrupt_request() {
  if (interrupt_requested == 0) {
    return false;
  }
  interrupt_requested = 0;
  return true;
}

void PosixServices::end_process(std::uint8_t status) {
  ::_exit(status);
}

namespace {

// A reader of the batch's read-ahead. The process never changes its current
// directory, so a file of the directory a listed name gives is reached by
// that path joined to the file's, from the directory the program started
// in: the same file the batch's own thread reaches through the directory it
// holds, unless the directory is renamed meanwhile, when the identity check
// before the rename tells the file read was another.
class PosixReader final : public FileReader {
 public:
  using FileReader::FileReader;

  // The interrupt key is the batch's own thread's to take.
  void begin_on_thread() override {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
  }
  void read_in(std::string_view directory, NameForm form) override {
    directory_ = directory.empty() ? std::optional<std::string>(std::string())
                                   : posix_host_path(directory, form == NameForm::whole);
    if (directory_ && !directory_->empty() && directory_->back() != '/') {
      directory_->push_back('/');
    }
  }
  std::uint8_t current_drive() override { return 3; }
  OpenAnswer open_file(const OpenName& name) override {
    if (name.as_it_stands) {
      left_to_the_batch = true;
      return open_refused(OS_ACCESS_DENIED);
    }
    const auto path = posix_host_path(name.typed_form, name.form == NameForm::whole);
    if (!path || !directory_) {
      return open_refused(OS_PATH_NOT_FOUND);
    }
    return open_regular_file(AT_FDCWD,
                             !path->empty() && path->front() == '/' ? *path : *directory_ + *path);
  }
  void raise_handle_limit(unsigned handles) override { raise_limit(handles); }
  SeekAnswer seek_to_end(Handle handle) override { return seek(handle, SEEK_END); }
  SeekAnswer seek_to_start(Handle handle) override { return seek(handle, SEEK_SET); }
  ReadAnswer read(Handle handle, unsigned char* into, std::size_t room) override {
    return read_descriptor(descriptor(handle), into, room);
  }
  ReadAnswer read_at(Handle handle, std::uint64_t offset, unsigned char* into,
                     std::size_t room) override {
    return read_descriptor_at(descriptor(handle), offset, into, room);
  }
  bool close(Handle handle) override { return ::close(descriptor(handle)) == 0; }

 private:
  std::optional<std::string> directory_;  // with its last "/"; none: no host path
};

}  // namespace

// The cores this process may run on, which a pinned or confined process
// has fewer of than the machine.
ReadAheadPlan PosixServices::read_ahead_plan() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int count = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 1;
  return read_ahead_plan_for_cores(static_cast<unsigned>(count));
}

std::unique_ptr<FileReader> PosixServices::file_reader() {
  return std::unique_ptr<FileReader>(new (std::nothrow) PosixReader(*this));
}

std::unique_ptr<OsServices> make_host_services(int argc, char** argv) {
  return std::make_unique<PosixServices>(argc, argv);
}

}  // namespace queltrix
