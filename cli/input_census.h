// Counts the mails and bytes of a run's inputs on a thread of its own, ahead of the decode, so the
// progress line can show a total and the time left. The counts grow until Done().
#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/input_walk.h"

namespace cli {

class InputCensus {
 public:
  InputCensus(std::vector<std::string> inputs, std::optional<FolderIdentity> resultsFolder);
  InputCensus(const InputCensus&) = delete;
  InputCensus& operator=(const InputCensus&) = delete;
  // Stops counting if it has not finished.
  ~InputCensus();

  std::uint64_t Mails() const { return mails_.load(std::memory_order_relaxed); }
  std::uint64_t Bytes() const { return bytes_.load(std::memory_order_relaxed); }
  bool Done() const { return done_.load(std::memory_order_acquire); }

 private:
  void Count(const std::vector<std::string>& inputs, const std::optional<FolderIdentity>& resultsFolder);

  std::atomic<std::uint64_t> mails_{0};
  std::atomic<std::uint64_t> bytes_{0};
  std::atomic<bool> done_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace cli
