// The counts, the voice and the result writer of a cluster run.
#include "python/run_report.h"

#include "cli/file_io.h"
#include "cli/input_walk.h"

namespace python {

namespace fs = std::filesystem;

RunReport::RunReport(const std::vector<std::string>& inputs, fs::path resultsFolder, bool showProgress,
                     std::string messagePrefix)
    : resultsFolder_(std::move(resultsFolder)), prefix_(std::move(messagePrefix)),
      results_(256, std::size_t{64} << 20) {
  // Uses the member, since the parameter has been moved from. Without a progress display no census
  // is made, and the progress line is given a null pointer.
  if (showProgress) census_ = std::make_unique<cli::InputCensus>(inputs, cli::IdentityOfFolder(resultsFolder_));
  progress_ = std::make_unique<cli::ProgressLine>(summary_, census_.get());
  // Started last, because the writer uses the queue, the counts and, through Error, the progress
  // line.
  writer_ = std::thread([this] { WriteResults(); });
}

// A thread destroyed before it is joined ends the program; after an explicit Finish this call
// changes nothing.
RunReport::~RunReport() { Finish(); }

void RunReport::NotMail(const std::string& name, std::uint64_t bytes) {
  progress_->Report(prefix_ + name + " does not look like a mail message");
  summary_.AddNotMail(bytes);
}

void RunReport::Error(const std::string& message) {
  progress_->Report(prefix_ + message);
  summary_.AddError();
}

void RunReport::Write(fs::path place, std::string result, std::uint64_t sourceBytes) {
  // Taken before the call, since the same call moves `result` away.
  const std::size_t weight = result.size();
  results_.Push(Result{std::move(place), std::move(result), sourceBytes}, weight);
}

void RunReport::WriteResults() {
  fs::path lastFolderMade;
  while (auto result = results_.Pop()) {
    const fs::path target = resultsFolder_ / result->place;
    // The results of one folder come together: the folder is made once for them.
    if (target.parent_path() != lastFolderMade) {
      std::error_code ec;
      fs::create_directories(target.parent_path(), ec);
      if (ec) {
        // lastFolderMade keeps its old value, so the next result for this folder tries to make it
        // again.
        Error("cannot make the folder '" + target.parent_path().string() + "': " + ec.message());
        continue;
      }
      lastFolderMade = target.parent_path();
    }
    std::string error;
    cli::OutputSink output(target.string());
    output.Write(result->bytes);
    if (output.Finish(error)) summary_.AddDecoded(result->sourceBytes);
    else Error(error);
  }
}

std::pair<std::string, int> RunReport::Finish() {
  if (!finished_) {
    finished_ = true;
    // The order matters: closing the queue lets the writer's loop end, the join waits for its last
    // messages, and only then may the progress line stop and the census it points to go.
    results_.Close();
    writer_.join();
    progress_->Stop();
    census_.reset();
  }
  return {summary_.Line(progress_->Seconds()), summary_.ExitCode()};
}

}  // namespace python
