// Counts the mails and bytes of the inputs while they are decoded.
#include "cli/input_census.h"

#include <filesystem>

#include "cli/mbox_reader.h"

namespace cli {

namespace {

// Stops the census walk from inside its callbacks.
struct CensusStopped {};

}  // namespace

InputCensus::InputCensus(std::vector<std::string> inputs, std::optional<FolderIdentity> resultsFolder)
    : thread_([this, inputs = std::move(inputs), resultsFolder] { Count(inputs, resultsFolder); }) {}

InputCensus::~InputCensus() {
  stop_.store(true, std::memory_order_relaxed);
  thread_.join();
}

void InputCensus::Count(const std::vector<std::string>& inputs, const std::optional<FolderIdentity>& resultsFolder) {
  std::vector<std::filesystem::path> mboxes;
  try {
    // Files first (their sizes give the total bytes at once), then the mails inside each mbox.
    WalkInputs(inputs, resultsFolder, [&](FoundInput found) {
      if (stop_.load(std::memory_order_relaxed)) throw CensusStopped{};
      if (found.kind == FoundInput::Kind::Unreadable) return;
      std::error_code ec;
      const auto size = std::filesystem::file_size(found.path, ec);
      if (!ec) bytes_.fetch_add(size, std::memory_order_relaxed);
      if (found.kind == FoundInput::Kind::Mail) mails_.fetch_add(1, std::memory_order_relaxed);
      else mboxes.push_back(std::move(found.path));
    });
    for (const auto& mbox : mboxes) {
      std::string error;
      ReadMbox(mbox.string(), [this](std::string) {
        if (stop_.load(std::memory_order_relaxed)) throw CensusStopped{};
        mails_.fetch_add(1, std::memory_order_relaxed);
      }, error);
    }
  } catch (const CensusStopped&) {
    return;
  }
  done_.store(true, std::memory_order_release);
}

}  // namespace cli
