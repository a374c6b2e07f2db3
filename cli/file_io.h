// Reading the input where it lies (a memory map where the platform allows) and writing the output as
// it is made, atomically for a named file, with messages that name the file.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "decoder/decoder.h"

namespace cli {

// The bytes of an input: a file mapped into memory, or read into a string (standard input, and files
// that cannot be mapped).
class InputBytes {
 public:
  InputBytes() = default;
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  InputBytes(InputBytes&& other) noexcept;
  InputBytes& operator=(InputBytes&&) = delete;
  ~InputBytes();

  std::string_view View() const { return mapped_ != nullptr ? std::string_view(mapped_, mappedSize_) : std::string_view(read_); }

  // The whole content of `path` ("-" reads standard input); nullopt with `error` set on failure.
  static std::optional<InputBytes> Open(const std::string& path, std::string& error);

 private:
  const char* mapped_ = nullptr;
  std::size_t mappedSize_ = 0;
  std::string read_;
};

// An open file descriptor, closed when dropped.
class OpenFile {
 public:
  OpenFile() = default;
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  OpenFile(OpenFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OpenFile& operator=(OpenFile&& other) noexcept;
  ~OpenFile();

  int Fd() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Reads the whole of an open file, from its start, into `into` (its memory is used again from one call
// to the next); false with `error` set, naming the file by `path`, on failure.
bool ReadWholeFile(const OpenFile& file, const std::string& path, std::string& into, std::string& error);

// Writes what it is given to standard output or, through a temporary file in the same folder that
// replaces the target only once everything is written, to a named file. The first failure is kept and
// later writes are dropped.
class OutputSink final : public decoder::ResultSink {
 public:
  // path empty: standard output.
  explicit OutputSink(std::string path);
  OutputSink(const OutputSink&) = delete;
  OutputSink& operator=(const OutputSink&) = delete;
  ~OutputSink() override;

  void Write(std::string_view bytes) override;

  // Completes the output (a named file replaces its target); false with `error` set on any failure.
  // Nothing written to a named file leaves no file.
  bool Finish(std::string& error);

 private:
  bool Open();
  void Fail(const std::string& reason);

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
};

// Gathers the small pieces of a decode into larger writes to the next sink.
class BufferedSink final : public decoder::ResultSink {
 public:
  explicit BufferedSink(decoder::ResultSink& next) : next_(next) {}
  void Write(std::string_view bytes) override;
  // Passes on what is still held; call it once the decode has written everything.
  void Flush();

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  decoder::ResultSink& next_;
  std::string held_;
};

}  // namespace cli
