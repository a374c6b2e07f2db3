// The counts of a run, its summary line and its exit code.
#include "cli/run_summary.h"

#include <cstdio>

namespace cli {

// Turns the counters that the workers raise into totals, an exit code and a closing line. Each
// load stands alone, so a snapshot taken during the run can hold a mail whose bytes are not added
// yet.
RunCounts RunSummary::Counts() const {
  RunCounts counts;
  counts.decoded = decoded_.load(std::memory_order_relaxed);
  counts.notMail = notMail_.load(std::memory_order_relaxed);
  counts.errors = errors_.load(std::memory_order_relaxed);
  counts.skipped = skipped_.load(std::memory_order_relaxed);
  counts.bytes = bytes_.load(std::memory_order_relaxed);
  return counts;
}

int RunSummary::ExitCode() const {
  const RunCounts counts = Counts();
  // Errors outrank the rest: one error beside five inputs that are not mail gives 2.
  if (counts.errors > 0) return 2;
  if (counts.notMail > 0) return 1;
  return 0;
}

std::string RunSummary::Line(double seconds) const {
  const RunCounts counts = Counts();
  std::string line = std::to_string(counts.decoded) + " decoded, " + std::to_string(counts.notMail) + " not mail, " +
                     std::to_string(counts.errors) + (counts.errors == 1 ? " error" : " errors");
  if (counts.skipped > 0) line += ", " + std::to_string(counts.skipped) + " skipped as done";
  char timing[96];
  // Errors do not count as mails: 12 decoded, 1 not mail and 2 skipped in 3 s give 5 mails/s.
  const double rate = seconds > 0 ? static_cast<double>(counts.Mails()) / seconds : 0.0;
  std::snprintf(timing, sizeof timing, " (%.1f s, %.0f mails/s)", seconds, rate);
  return line + timing;
}

}  // namespace cli
