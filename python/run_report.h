// The client's side of a cluster run as plumeread-cli keeps it: the counts, the progress line on a
// terminal and the summary line, and a thread of its own that writes the results as they come back
// (each atomically, through a temporary file), so the client goes on sending while results are written.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "cli/input_census.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"
#include "cli/work_queue.h"

namespace python {

class RunReport {
 public:
  // messagePrefix: "plumeread.cluster: ", put before every message.
  RunReport(const std::vector<std::string>& inputs, std::filesystem::path resultsFolder, bool showProgress,
            std::string messagePrefix);
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;
  ~RunReport();

  void NotMail(const std::string& name, std::uint64_t bytes);
  void Skipped(std::uint64_t bytes) { summary_.AddSkipped(bytes); }
  void Error(const std::string& message);

  // Hands one result to the writer: `place` below the results folder, from a source of `sourceBytes`.
  // Waits while many results wait to be written.
  void Write(std::filesystem::path place, std::string result, std::uint64_t sourceBytes);

  // Writes what is still waiting, erases the progress line; the summary line and the exit code.
  std::pair<std::string, int> Finish();

 private:
  struct Result {
    std::filesystem::path place;
    std::string bytes;
    std::uint64_t sourceBytes = 0;
  };
  void WriteResults();

  const std::filesystem::path resultsFolder_;
  const std::string prefix_;
  cli::RunSummary summary_;
  std::unique_ptr<cli::InputCensus> census_;
  std::unique_ptr<cli::ProgressLine> progress_;
  cli::WorkQueue<Result> results_;
  std::thread writer_;
  bool finished_ = false;
};

}  // namespace python
