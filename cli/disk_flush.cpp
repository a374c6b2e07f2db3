// Puts an archive run's results on disk at its end: one syncfs for the whole run, not one fsync per
// mail, which would cost a disk round trip for every result.
#include "cli/disk_flush.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/file_io.h"

namespace cli {

bool FlushToDisk(const std::filesystem::path& folder, std::string& error) {
  const OpenFile handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle.IsOpen() || ::syncfs(handle.Fd()) != 0) {
    error = "cannot flush the results in '" + folder.string() + "' to disk: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace cli
