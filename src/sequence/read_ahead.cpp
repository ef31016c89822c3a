#include "sequence/read_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "run/errors.h"
#include "sequence/run_one.h"

namespace queltrix {
namespace {

// How many times a reader that finds no name gives up its turn before it sleeps.
constexpr unsigned IDLE_TURNS = 100;

}  // namespace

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
    stopping_.store(true);
  }
  names_handed_out_.notify_all();  // every idle reader ends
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
  if (threads_.empty()) {
    // The entries before were read in order.
    next_to_take_.store(admitted_);
    handed_out_.store(admitted_);
  }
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
  if (!no_more_readers_ && admitted_ >= plan_.after_names) {
    start_a_reader();
  }
  const std::uint64_t number = admitted_++;
  WindowEntry& kept = slot_of(number);
  kept.text.assign(entry.text);
  kept.too_long = entry.too_long;
  kept.undecodable = entry.undecodable;
  kept.ended_in_full = entry.ended_in_full;
  kept.directory.assign(listed.directory);
  kept.own_name.assign(listed.own_name);
  kept.renames_before = renames_asked_;
  kept.captured.reset();
  kept.held.notes.clear();
  ++count_;
  // Without readers every entry is read in order; with them, from the
  // number the first reader took on.
  kept.number = number;
  const bool queued = reaches_a_run && !threads_.empty();
  kept.ticket.store(
      WindowEntry::ticket_of(number, queued ? WindowEntry::queued : WindowEntry::in_order));
}

bool ReadAhead::takes_names() {
  if (count_ * 2 <= room()) {
    filling_ = true;
  }
  filling_ = filling_ && count_ < room();
  return count_ == 0 || filling_;
}

void ReadAhead::hand_out() {
  if (threads_.empty() || handed_out_.load() == admitted_) {
    return;
  }
  handed_out_.store(admitted_);
  wake_a_reader();
}

// One reader is woken at a time: the batch's thread wakes the first, each
// that finds more names than it takes wakes the next, so that the batch's
// thread does not pay for waking them all.
void ReadAhead::wake_a_reader() {
  if (idle_readers_.load() > 0) {
    { const std::lock_guard lock(mutex_); }  // an idle reader waits, or sees the names
    names_handed_out_.notify_one();
  }
}

WindowEntry& ReadAhead::front() {
  WindowEntry& first = slot_of(first_);
  // An entry no reader has begun is read in order at once, where the plan
  // says so; else the batch's thread waits for a reader, as it waits for
  // one that has begun.
  const std::uint64_t queued = WindowEntry::ticket_of(first_, WindowEntry::queued);
  const std::uint64_t reading = WindowEntry::ticket_of(first_, WindowEntry::reading);
  std::uint64_t unbegun = queued;
  if (plan_.takes_back_unbegun &&
      first.ticket.compare_exchange_strong(unbegun,
                                           WindowEntry::ticket_of(first_, WindowEntry::in_order))) {
    return first;
  }
  const auto pending = [&] {
    const std::uint64_t now = first.ticket.load();
    return now == queued || now == reading;
  };
  if (pending()) {
    std::unique_lock lock(mutex_);
    batch_waits_.store(true);
    entry_read_.wait(lock, [&] { return !pending(); });
    batch_waits_.store(false);
  }
  return first;
}

void ReadAhead::pop_front() {
  slot_of(first_).captured.reset();
  ++first_;
  --count_;
  // Renames asked for before every entry still in the window came in touch
  // none of them.
  const std::uint64_t oldest = count_ == 0 ? renames_asked_ : slot_of(first_).renames_before;
  while (!renames_.empty() && renames_.front().number < oldest) {
    renames_.pop_front();
  }
}

void ReadAhead::renamed(const FileIdentity& file) {
  renames_.push_back({renames_asked_++, file});
}

bool ReadAhead::capture_stands(const WindowEntry& entry) const {
  if (entry.ticket.load() != WindowEntry::ticket_of(entry.number, WindowEntry::read) ||
      !entry.captured || entry.left_to_the_batch) {
    return false;
  }
  const auto renamed_since = [&](auto touches) {
    return std::any_of(renames_.begin(), renames_.end(), [&](const Rename& rename) {
      return rename.number >= entry.renames_before && touches(rename);
    });
  };
  // A name found missing stays missing unless an earlier rename put a file
  // there: no rename at all since the entry came in, then.
  const Run& run = *entry.captured;
  if (!run.examined) {
    return run.ended() && run.error_number == ERROR_FILE_NOT_FOUND &&
           !renamed_since([](const Rename&) { return true; });
  }
  // Every other name that reached no regular file is read again in order.
  if (!run.examined->size_known) {
    return false;
  }
  return !renamed_since(
      [&](const Rename& rename) { return rename.file == run.examined->identity; });
}

// A reader takes the next name handed out and not taken yet, in list
// order; an entry read in order is passed by.
void ReadAhead::read_ahead(FileReader& reader) {
  reader.begin_on_thread();
  for (unsigned turns = 0;;) {
    std::uint64_t number = next_to_take_.load();
    if (number < handed_out_.load()) {
      if (next_to_take_.compare_exchange_weak(number, number + 1)) {
        if (number + 1 < handed_out_.load()) {
          wake_a_reader();
        }
        read_entry(slot_of(number), number, reader);
        turns = 0;
      }
      continue;
    }
    // The next names come soon while the batch goes fast: a reader that
    // gives up its turn a while before it sleeps is not woken for them,
    // which would cost the batch's thread more than reading them itself.
    if (++turns < IDLE_TURNS) {
      std::this_thread::yield();
      continue;
    }
    turns = 0;
    std::unique_lock lock(mutex_);
    ++idle_readers_;
    names_handed_out_.wait(
        lock, [&] { return stopping_.load() || next_to_take_.load() < handed_out_.load(); });
    --idle_readers_;
    if (stopping_.load()) {
      return;
    }
  }
}

void ReadAhead::read_entry(WindowEntry& entry, std::uint64_t number, FileReader& reader) {
  std::uint64_t queued = WindowEntry::ticket_of(number, WindowEntry::queued);
  if (!entry.ticket.compare_exchange_strong(queued,
                                            WindowEntry::ticket_of(number, WindowEntry::reading))) {
    return;  // read in order, or a later entry's place
  }
  capture(entry, reader);
  entry.ticket.store(WindowEntry::ticket_of(number, WindowEntry::read));
  if (batch_waits_.load()) {
    { const std::lock_guard lock(mutex_); }  // the batch's thread waits, or sees the entry read
    entry_read_.notify_one();
  }
}

// The run's own steps up to its header capture, through the reader, in the
// entry's directory.
void ReadAhead::capture(WindowEntry& entry, FileReader& reader) const {
  reader.read_in(entry.directory, naming_.form);
  reader.left_to_the_batch = false;
  entry.captured.emplace(reader, entry.held);
  Run& run = *entry.captured;
  run.options = options_;
  prepare_member_run(run, naming_, entry.own_name);
  if (begin_run(run, effects_)) {
    capture_run_header(run);
  }
  entry.left_to_the_batch = reader.left_to_the_batch;
}

}  // namespace queltrix
