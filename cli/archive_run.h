// A run over many mails: every mail found among the inputs (files, folders, mboxes) is decoded by a
// pool of workers into its own result file below the results folder, mirroring where it came from.
// A mail that fails is named on standard error and counted; the run goes on.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "cli/mail_decode.h"

namespace cli {

struct ArchiveSettings {
  std::vector<std::string> inputs;
  std::filesystem::path resultsFolder;
  unsigned workers = 1;
  bool skipExisting = false;  // leave a mail whose result is newer than its source
  bool showProgress = false;  // the progress line on standard error
  bool showSummary = true;    // the closing summary line on standard error
  DecodeSettings decode;
};

// Runs the whole archive; returns the exit code (0 all decoded, 1 some not mail, 2 some errors).
int RunArchive(const ArchiveSettings& settings);

}  // namespace cli
