// Reading the input where it lies and writing the output as it is made.
#include "cli/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <random>

namespace cli {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to run before a later call such as close can change it.
std::string Reason() { return std::strerror(errno); }

// Reads everything from a descriptor; false (errno set) on a read error.
bool ReadFd(int fd, std::string& data) {
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      data.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

}  // namespace

InputBytes::InputBytes(InputBytes&& other) noexcept
    : mapped_(other.mapped_), mappedSize_(other.mappedSize_), read_(std::move(other.read_)) {
  // The moved-from object must give up the map, or its destructor would unmap pages that the new
  // object still reads.
  other.mapped_ = nullptr;
  other.mappedSize_ = 0;
}

InputBytes::~InputBytes() {
  if (mapped_ != nullptr) ::munmap(const_cast<char*>(mapped_), mappedSize_);
}

std::optional<InputBytes> InputBytes::Open(const std::string& path, std::string& error) {
  InputBytes input;
  if (path == "-") {
    std::string data{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (std::cin.bad()) {
      error = "cannot read standard input";
      return std::nullopt;
    }
    input.read_ = std::move(data);
    return input;
  }
  std::error_code ec;
  // Opening a folder read-only succeeds on Linux and only the read fails, so folders are caught
  // here for a clearer message.
  if (fs::is_directory(path, ec)) {
    error = "cannot read '" + path + "': it is a folder";
    return std::nullopt;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open '" + path + "': " + Reason();
    return std::nullopt;
  }
  struct stat info {};
  // mmap refuses a length of zero, so an empty file takes the reading path below, as does a file
  // that reports no size.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // A regular file is read where it lies: its pages are the input, shared with the page cache.
    const auto size = static_cast<std::size_t>(info.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
      ::madvise(map, size, MADV_SEQUENTIAL);
      ::close(fd);
      // The map stays valid after its descriptor is closed; from here the destructor's munmap is
      // what releases it.
      input.mapped_ = static_cast<const char*>(map);
      input.mappedSize_ = size;
      return input;
    }
  }
  // Anything else (an empty or special file, or a map refused) is read into memory.
  if (!ReadFd(fd, input.read_)) {
    error = "cannot read '" + path + "': " + Reason();
    ::close(fd);
    return std::nullopt;
  }
  ::close(fd);
  return input;
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  // Without this test a self-move would close the descriptor and then keep its stale number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

OpenFile::~OpenFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Reads with pread at explicit offsets, so the descriptor's own position neither matters nor
// moves, and the same open file can be read again.
bool ReadWholeFile(const OpenFile& file, const std::string& path, std::string& into, std::string& error) {
  struct stat info {};
  if (::fstat(file.Fd(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "cannot read '" + path + "': it is a folder";
    return false;
  }
  // A regular file is read to the size it has now, with no further read to see its end.
  const std::size_t expected = S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  // Without a known size the buffer starts at 64 KiB and doubles when full. For 100 KiB of data it
  // fills 64 KiB, grows to 128 KiB, takes the other 36 KiB, sees the end and is cut to 100 KiB.
  into.resize(expected > 0 ? expected : std::size_t{1} << 16);
  std::size_t got = 0;
  for (;;) {
    if (got == into.size()) {
      // A file that grew after fstat is cut at the size seen then; one that shrank ends the loop
      // with a read of 0, and the final resize drops the unused tail.
      if (expected > 0) break;
      into.resize(into.size() * 2);
    }
    const ssize_t n = ::pread(file.Fd(), into.data() + got, into.size() - got, static_cast<off_t>(got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = "cannot read '" + path + "': " + Reason();
      into.clear();
      return false;
    }
  }
  into.resize(got);
  return true;
}

OutputSink::OutputSink(std::string path) : path_(std::move(path)) {
  // tempPath_ stays empty for standard output, which keeps both Finish and the destructor from
  // closing it.
  if (path_.empty()) fd_ = STDOUT_FILENO;
}

OutputSink::~OutputSink() {
  // A temporary name still set here means the output was not completed: the decode was abandoned,
  // a write failed or the rename failed. The partial file is removed and the target keeps its
  // earlier content.
  if (!tempPath_.empty()) {
    if (fd_ >= 0) ::close(fd_);
    std::error_code ec;
    fs::remove(tempPath_, ec);
  }
}

void OutputSink::Fail(const std::string& reason) {
  if (failed_) return;
  failed_ = true;
  error_ = path_.empty() ? "cannot write to standard output: " + reason : "cannot write '" + path_ + "': " + reason;
}

bool OutputSink::Open() {
  // The temporary file is made on the first write, so a decode that writes nothing leaves none.
  const fs::path target(path_);
  // The temporary file shares the target's folder because rename cannot cross file systems. A bare
  // name such as "out.txt" has no parent path, so "." stands in.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::random_device random;
  std::string tempName = ".";
  tempName += target.filename().string();
  tempName += ".tmp";
  tempName += std::to_string(random());
  const fs::path temp = folder / tempName;
  // O_EXCL makes the open fail if the name is already taken. tempPath_ is set only after success,
  // so the destructor cannot delete a file that this sink did not create.
  fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    Fail(Reason());
    return false;
  }
  tempPath_ = temp.string();
  return true;
}

void OutputSink::Write(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  if (fd_ < 0 && !Open()) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(Reason());
      return;
    }
    // write may accept only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool OutputSink::Finish(std::string& error) {
  if (!failed_ && !tempPath_.empty()) {
    const int fd = fd_;
    // Cleared before the close, so the destructor does not close the same number again, even when
    // close reports an error.
    fd_ = -1;
    // Some write errors surface only at close, so the target is replaced only after close
    // succeeds.
    if (::close(fd) != 0) {
      Fail(Reason());
    } else {
      std::error_code ec;
      fs::rename(tempPath_, path_, ec);
      if (ec) Fail(ec.message());
      else tempPath_.clear();
    }
  }
  if (failed_) error = error_;
  return !failed_;
}

void BufferedSink::Write(std::string_view bytes) {
  // Held bytes go out before the new piece, which keeps the order. With 60000 held, a piece of
  // 10000 would pass 65536, so the 60000 are written and the 10000 held; a piece of 70000 goes
  // straight on without being copied.
  if (held_.size() + bytes.size() > kSize) {
    Flush();
    if (bytes.size() >= kSize) {
      next_.Write(bytes);
      return;
    }
  }
  held_ += bytes;
}

void BufferedSink::Flush() {
  if (held_.empty()) return;
  next_.Write(held_);
  held_.clear();
}

}  // namespace cli
