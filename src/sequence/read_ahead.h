// A batch's window on the names next in its list: a few threads, each with a
// reader of the host's, capture their headers while the batch's own thread
// goes on in list order with the verdict, the rename and the log line. What
// a reader captured stands for the run's own capture only where the run
// would have read the same: a regular file, under the same name, and no
// rename asked for since the entry came into the window moved that file.
// A rename changes what two names of its directory reach, the old and the
// new: a name that reached the old one reached the file renamed, and one
// that reaches the new one now reached nothing before; either is read
// again, after the rename.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/file_reader.h"
#include "run/console.h"
#include "run/naming.h"
#include "run/run.h"
#include "sequence/list_reader.h"
#include "sequence/listed_names.h"
#include "sequence/run_effects.h"

namespace queltrix {

// One name in the window: its list entry, kept, and what a reader captured.
struct WindowEntry {
  // Where the entry is: in order on the batch's thread, queued for a
  // reader, being read, or read; with its number in the list, so that a
  // reader that took a number the batch's thread has since passed by and
  // whose place holds a later entry leaves that one alone. The batch's
  // thread writes the entry before it says it is queued, and takes a queued
  // entry back to read it in order rather than wait; a reader writes its
  // capture before it says it is read.
  enum State : std::uint64_t { in_order = 0, queued = 1, reading = 2, read = 3 };
  std::atomic<std::uint64_t> ticket{0};
  static std::uint64_t ticket_of(std::uint64_t number, State state) { return number * 4 + state; }

  std::string text;
  bool too_long = false;
  bool undecodable = false;
  bool ended_in_full = false;
  std::string directory;  // of the listed name, up to its last separator
  std::string own_name;
  std::uint64_t number = 0;          // in the list, from 0
  std::uint64_t renames_before = 0;  // the renames asked for before it came in
  HeldLines held;
  std::optional<Run> captured;     // the reader's run, up to its header capture
  bool left_to_the_batch = false;  // the capture asked for a device or a pass-through name

  // The entry as the list gave it; its text lives as long as this.
  ListEntry entry() const;
};

class ReadAhead {
 public:
  // The host's plan says how many readers, how large a window and after
  // how many names read in order.
  ReadAhead(OsServices& os, const Naming& naming, const RunEffects& effects,
            const OptionSettings& options);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Whether the window takes more names now: when it holds none, and from
  // when it is half empty until it is full again, so that the readers are
  // woken for many names at once.
  bool takes_names();
  // The names taken since the last time go to the readers.
  void hand_out();
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }

  // Keeps a copy of the entry at the window's end. A name that reaches a run
  // is read ahead, in its directory, once readers are running.
  void admit(const ListEntry& entry, const ListedName& listed, bool reaches_a_run);
  // The window's first entry, once a reader that took it is done with it.
  WindowEntry& front();
  void pop_front();

  // A rename the batch asked for, done or refused, of the file read.
  void renamed(const FileIdentity& file);
  // Whether the entry's capture stands for the run's own, the run reading
  // the listed name.
  bool capture_stands(const WindowEntry& entry) const;

  // The readers finish the capture in hand, if any, and end; the entries
  // left in the window are not read.
  void stop();

 private:
  struct Rename {
    std::uint64_t number;
    FileIdentity file;
  };

  std::size_t room() const { return threads_.empty() ? 1 : capacity_; }
  WindowEntry& slot_of(std::uint64_t number) { return slots_[number % capacity_]; }
  void start_a_reader();
  void wake_a_reader();
  void read_ahead(FileReader& reader);
  void read_entry(WindowEntry& entry, std::uint64_t number, FileReader& reader);
  void capture(WindowEntry& entry, FileReader& reader) const;

  OsServices& os_;
  const Naming& naming_;
  const RunEffects& effects_;
  const OptionSettings& options_;
  ReadAheadPlan plan_;
  std::unique_ptr<WindowEntry[]> slots_;
  std::size_t capacity_ = 1;
  std::uint64_t first_ = 0;  // the number of the window's first entry, from 0 in the list
  std::size_t count_ = 0;
  std::uint64_t admitted_ = 0;
  bool filling_ = false;
  bool no_more_readers_ = false;
  std::vector<std::unique_ptr<FileReader>> readers_;
  std::vector<std::thread> threads_;
  std::deque<Rename> renames_;
  std::uint64_t renames_asked_ = 0;

  // Between the batch's thread and the readers: the names handed out, the
  // next a reader takes, and who waits. A reader waits when every name
  // handed out is taken; the batch's thread when its first entry is not read.
  std::atomic<std::uint64_t> handed_out_{0};
  std::atomic<std::uint64_t> next_to_take_{0};
  std::mutex mutex_;
  std::condition_variable names_handed_out_;
  std::condition_variable entry_read_;
  std::atomic<unsigned> idle_readers_{0};
  std::atomic<bool> batch_waits_{false};
  std::atomic<bool> stopping_{false};
};

}  // namespace queltrix
