// Finds the mails of the inputs on this thread and decodes them on the workers.
#include "cli/archive_run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "cli/archive_mails.h"
#include "cli/disk_flush.h"
#include "cli/file_io.h"
#include "cli/input_census.h"
#include "cli/input_walk.h"
#include "cli/mbox_reader.h"
#include "cli/progress_line.h"
#include "cli/run_summary.h"
#include "cli/work_queue.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// One mail to decode: a file the worker reads, or a mail taken out of an mbox.
struct MailJob {
  std::string name;  // how messages name it: "'path'" or "'path' mail N"
  fs::path sourceFile;
  OpenFile source;  // a file: open since the walk looked at its first bytes
  std::string mboxMail;
  std::optional<fs::file_time_type> mboxTime;  // a mail of an mbox: the mbox's time
  fs::path result;
};

std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted += path.native();
  quoted += '\'';
  return quoted;
}

class ArchiveRun {
 public:
  explicit ArchiveRun(const ArchiveSettings& settings) : settings_(settings) {}

  int Run();

 private:
  bool CheckMirrorNames();
  void Found(FoundInput found);
  void SplitMbox(const FoundInput& found);
  bool EnsureFolder(const fs::path& folder);
  void Work();
  void Decode(MailJob& job, std::string& buffer);
  void Fail(const std::string& message);

  const ArchiveSettings& settings_;
  RunSummary summary_;
  std::unique_ptr<ProgressLine> progress_;
  std::unique_ptr<WorkQueue<MailJob>> queue_;
  fs::path lastFolderMade_;
};

void ArchiveRun::Fail(const std::string& message) {
  progress_->Report("plumeread-cli: " + message);
  summary_.AddError();
}

bool ArchiveRun::CheckMirrorNames() {
  const auto shared = SharedResultPlace(settings_.inputs, settings_.resultsFolder);
  if (shared) std::fprintf(stderr, "plumeread-cli: %s\n", shared->c_str());
  return !shared;
}

bool ArchiveRun::EnsureFolder(const fs::path& folder) {
  // A walk meets the files of one folder together: the folder is made once for all of them.
  if (folder == lastFolderMade_) return true;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Fail("cannot make the folder " + Quoted(folder) + ": " + ec.message());
    return false;
  }
  lastFolderMade_ = folder;
  return true;
}

void ArchiveRun::Found(FoundInput found) {
  switch (found.kind) {
    case FoundInput::Kind::Unreadable:
      Fail(found.error);
      return;
    case FoundInput::Kind::Mbox:
      SplitMbox(found);
      return;
    case FoundInput::Kind::Mail: {
      fs::path result = settings_.resultsFolder / MailResultPath(found.mirror);
      if (!EnsureFolder(result.parent_path())) return;
      MailJob job;
      job.name = MailName(found.path);
      job.sourceFile = std::move(found.path);
      job.source = std::move(found.file);
      job.result = std::move(result);
      queue_->Push(std::move(job));
      return;
    }
  }
}

void ArchiveRun::SplitMbox(const FoundInput& found) {
  const fs::path folder = settings_.resultsFolder / found.mirror;
  if (!EnsureFolder(folder)) return;
  std::error_code ec;
  const fs::file_time_type mboxTime = fs::last_write_time(found.path, ec);
  std::uint64_t number = 0;
  std::string error;
  const bool read = ReadMbox(found.path.string(), [&](std::string mail) {
    ++number;
    MailJob job;
    job.name = MailName(found.path, number);
    job.mboxMail = std::move(mail);
    if (!ec) job.mboxTime = mboxTime;
    job.result = settings_.resultsFolder / MboxMailResultPath(found.mirror, number);
    const std::size_t weight = job.mboxMail.size();
    queue_->Push(std::move(job), weight);
  }, error);
  if (!read) Fail(error);
}

void ArchiveRun::Decode(MailJob& job, std::string& buffer) {
  const bool fromMbox = job.sourceFile.empty();
  std::string error;
  if (settings_.skipExisting && ResultIsDone(job.result, job.sourceFile, job.mboxTime)) {
    std::error_code ec;
    const std::uint64_t size = fromMbox ? job.mboxMail.size() : fs::file_size(job.sourceFile, ec);
    summary_.AddSkipped(ec ? 0 : size);
    return;
  }
  if (!fromMbox && !ReadWholeFile(job.source, job.sourceFile.string(), buffer, error)) {
    Fail(error);
    return;
  }
  const std::string_view source = fromMbox ? std::string_view(job.mboxMail) : std::string_view(buffer);
  OutputSink output(job.result.string());
  BufferedSink buffered(output);
  if (DecodeMail(source, settings_.decode, buffered) != decoder::DecodeStatus::Decoded) {
    progress_->Report("plumeread-cli: " + job.name + " does not look like a mail message");
    summary_.AddNotMail(source.size());
    return;
  }
  buffered.Flush();
  if (!output.Finish(error)) {
    Fail(error);
    return;
  }
  summary_.AddDecoded(source.size());
}

void ArchiveRun::Work() {
  std::string buffer;  // the source of the mail at hand, kept for the next one
  while (auto job = queue_->Pop()) {
    try {
      Decode(*job, buffer);
    } catch (const std::exception& e) {
      // Out of memory on one huge mail, say: that mail fails, the run goes on.
      Fail(job->name + ": " + e.what());
    }
    // A mail far larger than the rest does not keep its memory for the rest of the run.
    if (buffer.capacity() > (std::size_t{8} << 20)) std::string().swap(buffer);
  }
}

int ArchiveRun::Run() {
  if (!CheckMirrorNames()) return 2;
  std::error_code ec;
  fs::create_directories(settings_.resultsFolder, ec);
  const auto resultsIdentity = IdentityOfFolder(settings_.resultsFolder);
  if (ec || !resultsIdentity) {
    std::fprintf(stderr, "plumeread-cli: cannot make the folder '%s': %s\n", settings_.resultsFolder.c_str(),
                 ec ? ec.message().c_str() : "it is not a folder");
    return 2;
  }
  std::unique_ptr<InputCensus> census;
  if (settings_.showProgress) census = std::make_unique<InputCensus>(settings_.inputs, resultsIdentity);
  progress_ = std::make_unique<ProgressLine>(summary_, census.get());

  // Each worker holds one mail, and the queue two more per worker and at most 64 MiB of mbox mails
  // (or one larger mail): memory does not grow with the archive.
  const unsigned workers = settings_.workers == 0 ? 1 : settings_.workers;
  queue_ = std::make_unique<WorkQueue<MailJob>>(2 * std::size_t{workers}, std::size_t{64} << 20);
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < workers; ++i) pool.emplace_back([this] { Work(); });
  WalkInputs(settings_.inputs, resultsIdentity, [this](FoundInput found) { Found(std::move(found)); });
  queue_->Close();
  for (auto& worker : pool) worker.join();
  // Exit 0 promises results that are on disk: --skip-existing trusts them on the next run.
  if (std::string error; summary_.Counts().decoded > 0 && !FlushToDisk(settings_.resultsFolder, error)) Fail(error);

  const double seconds = progress_->Seconds();
  progress_->Stop();
  census.reset();
  if (settings_.showSummary) std::fprintf(stderr, "plumeread-cli: %s\n", summary_.Line(seconds).c_str());
  return summary_.ExitCode();
}

}  // namespace

int RunArchive(const ArchiveSettings& settings) { return ArchiveRun(settings).Run(); }

}  // namespace cli
