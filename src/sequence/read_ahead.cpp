#include "sequence/read_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "sequence/run_one.h"

namespace queltrix {

ListEntry WindowEntry::entry() const {
  ListEntry kept;
  kept.kind = ListEntry::Kind::name;
  kept.text = text;
  kept.too_long = too_long;
  kept.undecodable = undecodable;
  kept.ended_in_full = ended_in_full;
  return kept;
}

ReadAhead::ReadAhead(OsServices& os, const Naming& naming, const RunEffects& effects,
                     const OptionSettings& options)
    : os_(os), naming_(naming), effects_(effects), options_(options), plan_(os.read_ahead_plan()) {
  // Without room for a window the batch reads in order, as without readers.
  if (plan_.threads > 0 && plan_.window > 1) {
    slots_.reset(new (std::nothrow) WindowEntry[plan_.window]);
  }
  if (slots_) {
    capacity_ = plan_.window;
  } else {
    slots_.reset(new WindowEntry[1]);
    no_more_readers_ = true;
  }
}

ReadAhead::~ReadAhead() {
  stop();
}

void ReadAhead::stop() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
  threads_.clear();
  no_more_readers_ = true;
}

// Readers start one at a time, as names come, so that a short list starts
// none and a long one pays for each only once it has the names to read.
void ReadAhead::start_a_reader() {
  std::unique_ptr<FileReader> reader = os_.file_reader();
  if (!reader) {
    no_more_readers_ = true;
    return;
  }
  FileReader& own = *reader;
  readers_.push_back(std::move(reader));
  try {
    threads_.emplace_back([this, &own] { read_ahead(own); });
  } catch (const std::system_error&) {
    no_more_readers_ = true;  // the host gives no more threads: fewer readers
  }
  if (threads_.size() >= plan_.threads) {
    no_more_readers_ = true;
  }
}

void ReadAhead::admit(const ListEntry& entry, const ListedName& listed, bool reaches_a_run) {
  ++admitted_;
  if (!no_more_readers_ && admitted_ > plan_.after_names) {
    start_a_reader();
  }
  WindowEntry& kept = at(count_);
  kept.text.assign(entry.text);
  kept.too_long = entry.too_long;
  kept.undecodable = entry.undecodable;
  kept.ended_in_full = entry.ended_in_full;
  kept.directory.assign(listed.directory);
  kept.own_name.assign(listed.own_name);
  kept.renames_before = renames_asked_;
  kept.captured.reset();
  kept.held.notes.clear();
  const bool queued = reaches_a_run && !threads_.empty();
  {
    const std::lock_guard lock(mutex_);
    kept.state = queued ? WindowEntry::State::queued : WindowEntry::State::in_order;
    ++count_;
    if (queued) {
      ++queued_count_;
    }
  }
  if (queued) {
    queued_.notify_one();
  }
}

WindowEntry& ReadAhead::front() {
  WindowEntry& first = at(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&] {
    return first.state != WindowEntry::State::queued && first.state != WindowEntry::State::reading;
  });
  return first;
}

void ReadAhead::pop_front() {
  WindowEntry& first = at(0);
  first.captured.reset();
  {
    const std::lock_guard lock(mutex_);
    head_ = (head_ + 1) % capacity_;
    --count_;
  }
  // Renames asked for before every entry still in the window came in touch
  // none of them.
  const std::uint64_t oldest = count_ == 0 ? renames_asked_ : at(0).renames_before;
  while (!renames_.empty() && renames_.front().number < oldest) {
    renames_.pop_front();
  }
}

void ReadAhead::renamed(const FileIdentity& file) {
  renames_.push_back({renames_asked_++, file});
}

bool ReadAhead::capture_stands(const WindowEntry& entry) const {
  if (entry.state != WindowEntry::State::read || !entry.captured) {
    return false;
  }
  // A name that reached no regular file (missing, a directory, a device, a
  // pass-through name) is read again in order: an earlier rename may have
  // put a file there, or a device is the batch's own thread's to read.
  const std::optional<ExaminedFile>& examined = entry.captured->examined;
  if (!examined || !examined->size_known) {
    return false;
  }
  return std::none_of(renames_.begin(), renames_.end(), [&](const Rename& rename) {
    return rename.number >= entry.renames_before && rename.file == examined->identity;
  });
}

// A reader takes the queued entries in list order.
void ReadAhead::read_ahead(FileReader& reader) {
  reader.begin_on_thread();
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || queued_count_ > 0; });
    if (stopping_) {
      return;
    }
    WindowEntry* next = nullptr;
    for (std::size_t i = 0; i < count_ && next == nullptr; ++i) {
      WindowEntry& entry = at(i);
      if (entry.state == WindowEntry::State::queued) {
        next = &entry;
      }
    }
    next->state = WindowEntry::State::reading;
    --queued_count_;
    lock.unlock();
    capture(*next, reader);
    lock.lock();
    next->state = WindowEntry::State::read;
    done_.notify_one();
  }
}

// The run's own steps up to its header capture, through the reader, in the
// entry's directory.
void ReadAhead::capture(WindowEntry& entry, FileReader& reader) const {
  reader.read_in(entry.directory, naming_.form);
  entry.captured.emplace(reader, entry.held);
  Run& run = *entry.captured;
  run.options = options_;
  prepare_member_run(run, naming_, entry.own_name);
  if (begin_run(run, effects_)) {
    capture_run_header(run);
  }
}

}  // namespace queltrix
