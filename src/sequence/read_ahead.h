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
  enum class State { in_order, queued, reading, read };

  std::string text;
  bool too_long = false;
  bool undecodable = false;
  bool ended_in_full = false;
  std::string directory;  // of the listed name, up to its last separator
  std::string own_name;
  State state = State::in_order;
  std::uint64_t renames_before = 0;  // the renames asked for before it came in
  HeldLines held;
  std::optional<Run> captured;  // the reader's run, up to its header capture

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

  bool has_room() const { return count_ < room(); }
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
  WindowEntry& at(std::size_t index) { return slots_[(head_ + index) % capacity_]; }
  void start_a_reader();
  void read_ahead(FileReader& reader);
  void capture(WindowEntry& entry, FileReader& reader) const;

  OsServices& os_;
  const Naming& naming_;
  const RunEffects& effects_;
  const OptionSettings& options_;
  ReadAheadPlan plan_;
  std::unique_ptr<WindowEntry[]> slots_;
  std::size_t capacity_ = 1;
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  std::uint64_t admitted_ = 0;
  bool no_more_readers_ = false;
  std::vector<std::unique_ptr<FileReader>> readers_;
  std::vector<std::thread> threads_;
  std::deque<Rename> renames_;
  std::uint64_t renames_asked_ = 0;

  // Between the batch's thread and the readers: the entries' states.
  std::mutex mutex_;
  std::condition_variable queued_;  // an entry is queued, or the readers stop
  std::condition_variable done_;    // a reader is done with an entry
  std::size_t queued_count_ = 0;
  bool stopping_ = false;
};

}  // namespace queltrix
