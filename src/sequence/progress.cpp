/*
 * Shows a batch's tally as one line on standard error, each time returning to the first column and
 * writing over what stands there. start decides whether anything is shown, so before it both
 * update and clear do nothing. The two share the length last drawn, which tells them how much to
 * blank.
 */
#include "sequence/progress.h"

#include <string>

namespace queltrix {
namespace {

constexpr std::uint64_t PROGRESS_INTERVAL_MS = 100;

}  // namespace

Progress::Progress(OsServices& os, bool dry_run) : os_(os), on_(false), dry_run_(dry_run) {}

void Progress::start() {
  on_ = os_.stderr_is_terminal() && !os_.stdout_on_stderr_terminal();
  if (on_) {
    list_size_ = os_.list_size();
    last_ms_ = os_.clock_ms();
    width_ = os_.stderr_width();
  }
}

void Progress::update(const Tally& tally, std::uint64_t list_bytes_read) {
  if (!on_) {
    return;
  }
  const std::uint64_t now = os_.clock_ms();
  if (now - last_ms_ < PROGRESS_INTERVAL_MS) {
    return;
  }
  last_ms_ = now;
  std::string text =
      std::to_string(tally.names) + " done, " + std::to_string(tally.renamed) +
      (dry_run_ ? " would be renamed, " : " renamed, ") + std::to_string(tally.not_recognised) +
      " not recognised, " + std::to_string(tally.not_changed) + " not changed, " +
      std::to_string(tally.run_errors) + (tally.run_errors == 1 ? " error" : " errors");
  // An unknown or zero size gives no percentage, which also keeps zero from being the divisor.
  if (list_size_ && *list_size_ > 0) {
    text += ", " + std::to_string(list_bytes_read * 100 / *list_size_) + "% of the list read";
  }
  if (width_ > 1 && text.size() > width_ - 1) {
    text.resize(width_ - 1);
  }
  const std::size_t length = text.size();
  // A shorter text would leave the old tail behind: after 60 characters, one of 55 gets five
  // blanks.
  if (length < shown_) {
    text.append(shown_ - length, ' ');
  }
  shown_ = length;
  text.insert(text.begin(), '\r');
  os_.write_stderr(text.data(), text.size());
}

void Progress::clear() {
  if (!on_ || shown_ == 0) {
    return;
  }
  std::string blank = "\r" + std::string(shown_, ' ') + "\r";
  os_.write_stderr(blank.data(), blank.size());
  shown_ = 0;
}

}  // namespace queltrix
