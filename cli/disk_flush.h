// The end of an archive run: what it wrote is put on disk once, so that exit 0 means the results
// survive a power loss.
#pragma once
#include <filesystem>
#include <string>

namespace cli {

// Flushes the file system that holds `folder` (every result written below it and every rename into
// its folders) to disk; false with `error` set, naming the folder, when that fails.
bool FlushToDisk(const std::filesystem::path& folder, std::string& error);

}  // namespace cli
