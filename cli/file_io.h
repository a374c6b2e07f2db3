// Reading the whole input and writing the output atomically, with messages that name the file.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace cli {

// The whole content of `path` ("-" reads standard input); nullopt with `error` set on failure.
std::optional<std::string> ReadAll(const std::string& path, std::string& error);

// Writes `bytes` to `path` through a temporary file in the same folder that replaces the target only
// once everything is written, so a failure leaves no half file and keeps an existing one intact.
bool WriteAtomically(const std::string& path, std::string_view bytes, std::string& error);

// Writes `bytes` to standard output.
bool WriteStdout(std::string_view bytes, std::string& error);

}  // namespace cli
