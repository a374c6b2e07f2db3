// What a run over many mails has done so far, counted by every worker at once: mails decoded, inputs
// that are not mail, errors, mails skipped as already done, and bytes read; the closing summary line
// and the exit code follow from it.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace cli {

struct RunCounts {
  std::uint64_t decoded = 0;
  std::uint64_t notMail = 0;
  std::uint64_t errors = 0;
  std::uint64_t skipped = 0;
  std::uint64_t bytes = 0;  // bytes of mail sources that are done (decoded, skipped or not mail)

  std::uint64_t Mails() const { return decoded + notMail + skipped; }
};

class RunSummary {
 public:
  void AddDecoded(std::uint64_t bytes) { Add(decoded_, bytes); }
  void AddNotMail(std::uint64_t bytes) { Add(notMail_, bytes); }
  void AddSkipped(std::uint64_t bytes) { Add(skipped_, bytes); }
  void AddError() { errors_.fetch_add(1, std::memory_order_relaxed); }

  RunCounts Counts() const;

  // 0: every mail decoded (or skipped as done); 1: some inputs are not mail; 2: some could not be read
  // or their results could not be written.
  int ExitCode() const;

  // "12 decoded, 1 not mail, 0 errors" and the skipped mails when there are any, with the time taken.
  std::string Line(double seconds) const;

 private:
  void Add(std::atomic<std::uint64_t>& count, std::uint64_t bytes) {
    count.fetch_add(1, std::memory_order_relaxed);
    bytes_.fetch_add(bytes, std::memory_order_relaxed);
  }

  std::atomic<std::uint64_t> decoded_{0};
  std::atomic<std::uint64_t> notMail_{0};
  std::atomic<std::uint64_t> errors_{0};
  std::atomic<std::uint64_t> skipped_{0};
  std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace cli
