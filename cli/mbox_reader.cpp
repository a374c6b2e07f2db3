// Reads an mbox file as a stream into the splitter.
#include "cli/mbox_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/file_io.h"

namespace cli {

// Tells an mbox from a single mail by its first five bytes and its place on disk, and streams an
// mbox through the splitter. The checks by path open and close the file on their own, so ReadMbox
// starts again from the first byte.
bool StartsLikeMbox(std::string_view firstBytes) { return firstBytes.starts_with("From "); }

bool FileStartsLikeMbox(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char first[5];
  const ssize_t n = ::read(fd, first, sizeof first);
  ::close(fd);
  // An empty file gives 0 and a failed read -1; one to four bytes are too short to match "From ".
  return n > 0 && StartsLikeMbox(std::string_view(first, static_cast<std::size_t>(n)));
}

bool LiesInMaildir(const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  // Made absolute first, so a bare name given from inside /m/cur still has /m/cur as its folder.
  const fs::path folder = fs::absolute(file).lexically_normal().parent_path();
  const fs::path name = folder.filename();
  if (name != "cur" && name != "new" && name != "tmp") return false;
  std::error_code ec;
  return fs::is_directory(folder.parent_path() / "cur", ec) && fs::is_directory(folder.parent_path() / "new", ec);
}

bool IsMbox(const std::filesystem::path& file, std::string_view firstBytes) {
  return StartsLikeMbox(firstBytes) && !LiesInMaildir(file);
}

bool IsMboxFile(const std::string& path) { return FileStartsLikeMbox(path) && !LiesInMaildir(path); }

bool ReadMbox(const std::string& path, const MboxSplitter::MailHandler& onMail, std::string& error) {
  // Closed however the reading ends, a handler that throws to stop it included.
  const OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) {
    error = "cannot open '" + path + "': " + std::strerror(errno);
    return false;
  }
  ::posix_fadvise(file.Fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
  MboxSplitter splitter(onMail);
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(file.Fd(), buffer.data(), buffer.size());
    if (n > 0) {
      splitter.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = "cannot read '" + path + "': " + std::strerror(errno);
      return false;
    }
  }
  // No "From " line follows the last mail, so only this call hands it over. A read error returns
  // before it, and the mail cut short is dropped.
  splitter.Finish();
  return true;
}

}  // namespace cli
