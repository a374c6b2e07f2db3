// Reading the whole input and writing the output atomically.
#include "cli/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>

namespace cli {

namespace fs = std::filesystem;

namespace {
std::string Reason() { return std::strerror(errno); }
}  // namespace

std::optional<std::string> ReadAll(const std::string& path, std::string& error) {
  if (path == "-") {
    std::string data{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (std::cin.bad()) {
      error = "cannot read standard input";
      return std::nullopt;
    }
    return data;
  }
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    error = "cannot read '" + path + "': it is a folder";
    return std::nullopt;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = "cannot open '" + path + "': " + Reason();
    return std::nullopt;
  }
  std::string data;
  // Sized from the file at once, so a large mail is not copied as the string grows.
  if (const auto size = fs::file_size(path, ec); !ec) data.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  const std::string reason = failed ? Reason() : std::string();
  std::fclose(file);
  if (failed) {
    error = "cannot read '" + path + "': " + reason;
    return std::nullopt;
  }
  return data;
}

bool WriteAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device random;
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += ".tmp";
  tempName += std::to_string(random());
  const fs::path temp = folder / tempName;
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    error = "cannot write '" + path + "': " + Reason();
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::string reason = ok ? std::string() : Reason();
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = Reason();
  }
  std::error_code ec;
  if (ok) {
    fs::rename(temp, target, ec);
    if (ec) {
      ok = false;
      reason = ec.message();
    }
  }
  if (!ok) {
    fs::remove(temp, ec);
    error = "cannot write '" + path + "': " + reason;
  }
  return ok;
}

bool WriteStdout(std::string_view bytes, std::string& error) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0) {
    error = "cannot write to standard output: " + Reason();
    return false;
  }
  return true;
}

}  // namespace cli
