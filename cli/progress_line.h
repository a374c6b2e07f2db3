// The run's voice on standard error: messages that name a failed input, and, on a terminal, one
// progress line redrawn a few times a second below them (mails done of the total, mails/s, MB/s,
// time left).
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "cli/input_census.h"
#include "cli/run_summary.h"

namespace cli {

class ProgressLine {
 public:
  // census: the totals, or nullptr when the progress line is not shown.
  ProgressLine(const RunSummary& summary, const InputCensus* census);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine();

  // Writes one message line; the progress line is drawn again below it.
  void Report(const std::string& message);

  // Erases the progress line and stops redrawing it.
  void Stop();

  double Seconds() const;

 private:
  void Draw();
  std::string Text() const;

  const RunSummary& summary_;
  const InputCensus* census_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::mutex mutex_;  // one writer on standard error at a time
  std::condition_variable wake_;
  bool stopped_ = false;
  bool drawn_ = false;
  std::thread thread_;
};

}  // namespace cli
