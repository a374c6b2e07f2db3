// Messages and the progress line on standard error.
#include "cli/progress_line.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace cli {

namespace {

// Shares standard error between messages and one status line that a thread redraws every 250 ms.
// The mutex covers each write and drawn_, which tells whether a status line is showing and must be
// erased first. Without a census no thread starts, so messages go out plain. Stop may be called
// again, as the destructor does.
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
constexpr std::string_view kEraseLine = "\r\033[K";

void WriteToStandardError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string Clock(double seconds) {
  // Rounded before it is split, so 59.6 gives "1:00" and not "0:60"; 3725 gives "1:02:05".
  const auto whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  else std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

ProgressLine::ProgressLine(const RunSummary& summary, const InputCensus* census) : summary_(summary), census_(census) {
  if (census_ == nullptr) return;
  thread_ = std::thread([this] {
    // The wait gives the lock up while it sleeps and holds it again for Draw, so Report cannot cut
    // into a redraw.
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kRedrawEvery, [this] { return stopped_; })) Draw();
  });
}

ProgressLine::~ProgressLine() { Stop(); }

double ProgressLine::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

// Reached only through Draw on the thread, which needs a census to start, so census_ is not null
// here.
std::string ProgressLine::Text() const {
  const RunCounts counts = summary_.Counts();
  const double seconds = Seconds();
  const bool counted = census_->Done();
  const double mailsPerSecond = seconds > 0 ? static_cast<double>(counts.Mails()) / seconds : 0.0;
  const double bytesPerSecond = seconds > 0 ? static_cast<double>(counts.bytes) / seconds : 0.0;
  std::string left = "--:--";
  if (counted && bytesPerSecond > 0) {
    // Compared before subtracting, since unsigned values would wrap below zero. 300 MB left at 50
    // MB/s shows "0:06".
    const double remaining = census_->Bytes() > counts.bytes ? static_cast<double>(census_->Bytes() - counts.bytes) : 0.0;
    left = Clock(remaining / bytesPerSecond);
  }
  char text[160];
  std::snprintf(text, sizeof text, "%llu/%llu%s mails  %.0f mails/s  %.1f MB/s  %s left",
                static_cast<unsigned long long>(counts.Mails()),
                static_cast<unsigned long long>(census_->Mails()), counted ? "" : "+", mailsPerSecond,
                bytesPerSecond / 1e6, left.c_str());
  return text;
}

void ProgressLine::Draw() {
  std::string line(kEraseLine);
  line += Text();
  WriteToStandardError(line);
  drawn_ = true;
}

void ProgressLine::Report(const std::string& message) {
  std::lock_guard lock(mutex_);
  std::string text;
  if (drawn_) text = kEraseLine;
  text += message;
  text += '\n';
  WriteToStandardError(text);
  drawn_ = false;
}

void ProgressLine::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    if (drawn_) WriteToStandardError(kEraseLine);
    drawn_ = false;
  }
  // Outside the lock: the thread needs mutex_ to leave its wait, so joining with it held would
  // hang.
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace cli
