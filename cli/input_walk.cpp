// Walks the inputs of a run for their mails and mboxes.
#include "cli/input_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/mbox_reader.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// A regular file is an mbox or a mail according to its first bytes; a mail is handed over open.
FoundInput Examine(fs::path path, fs::path mirror) {
  // The path now lives in found; the parameter has been moved from, so everything below uses
  // found.path.
  FoundInput found{FoundInput::Kind::Mail, std::move(path), std::move(mirror), {}, {}};
  OpenFile file(::open(found.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.IsOpen()) {
    found.kind = FoundInput::Kind::Unreadable;
    found.error = "cannot open '" + found.path.string() + "': " + std::strerror(errno);
    return found;
  }
  // A shorter file just gives a shorter view, and an empty one a view of length 0.
  char first[5];
  ssize_t n;
  do {
    n = ::pread(file.Fd(), first, sizeof first, 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    found.kind = FoundInput::Kind::Unreadable;
    found.error = "cannot read '" + found.path.string() + "': " + std::strerror(errno);
  } else if (IsMbox(found.path, std::string_view(first, static_cast<std::size_t>(n)))) {
    found.kind = FoundInput::Kind::Mbox;
  } else {
    // Only a mail keeps its descriptor; for an mbox or a failed read it is closed on return.
    found.file = std::move(file);
  }
  return found;
}

FoundInput Unreadable(fs::path path, fs::path mirror, std::string error) {
  return FoundInput{FoundInput::Kind::Unreadable, std::move(path), std::move(mirror), std::move(error), {}};
}

// An explicit stack replaces recursion, so deep trees do not use up the call stack. Subfolders are
// only queued during a listing, so a folder's own files are reported together before any subfolder
// is entered. The last one queued is entered first: with b and then c queued, c and everything
// below it come before b.
void WalkFolder(const fs::path& top, const fs::path& topMirror, const std::optional<FolderIdentity>& resultsFolder,
                const std::function<void(FoundInput)>& onFound) {
  // Folders still to list, depth first, each with its place below the results folder.
  std::vector<std::pair<fs::path, fs::path>> pending{{top, topMirror}};
  while (!pending.empty()) {
    // The pair is moved into locals of its own, because the pop and later pushes would invalidate
    // a reference into the vector.
    auto [folder, mirror] = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
      onFound(Unreadable(folder, mirror, "cannot read the folder '" + folder.string() + "': " + ec.message()));
      continue;
    }
    // When increment fails it sets ec and turns the iterator into the end, so the loop stops and
    // the check after it reports the folder. Entries found before that have already been handed
    // over.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      const fs::directory_entry& entry = *it;
      const fs::path entryMirror = mirror / entry.path().filename();
      std::error_code statusError;
      // This status describes the link itself, so a link to a folder does not count as a directory
      // here and cannot lead the walk round in a circle.
      const fs::file_status own = entry.symlink_status(statusError);
      if (statusError) {
        onFound(Unreadable(entry.path(), entryMirror, "cannot examine '" + entry.path().string() + "': " + statusError.message()));
        continue;
      }
      if (fs::is_directory(own)) {
        const auto identity = IdentityOfFolder(entry.path());
        // Two empty optionals compare equal, so without the first test a folder that cannot be
        // identified would be dropped silently when no results folder is given. Queued instead, it
        // gets its error reported if listing it fails.
        if (!identity || identity != resultsFolder) pending.emplace_back(entry.path(), entryMirror);
        continue;
      }
      fs::file_status target = own;
      if (fs::is_symlink(own)) {
        // A link to a file is read as the file; a link to a folder is not followed.
        target = entry.status(statusError);
        if (statusError || !fs::exists(target)) {
          onFound(Unreadable(entry.path(), entryMirror, "cannot open '" + entry.path().string() + "': it is a broken link"));
          continue;
        }
      }
      if (fs::is_regular_file(target)) onFound(Examine(entry.path(), entryMirror));
      // Pipes, sockets and devices are not mails.
    }
    if (ec) {
      onFound(Unreadable(folder, mirror, "cannot read the folder '" + folder.string() + "': " + ec.message()));
    }
  }
}

}  // namespace

// Device and inode identify a folder however its path is spelled, and stat follows links, so a
// link to the results folder has the same identity.
std::optional<FolderIdentity> IdentityOfFolder(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  return FolderIdentity{info.st_dev, info.st_ino};
}

// The name comes from the absolute, normalized path, so "mail/in/" gives "in" and "." gives the
// current folder's own name. For "/" it stays empty, which puts the entries directly below the
// results folder.
fs::path MirrorName(const fs::path& input) {
  fs::path whole = fs::absolute(input).lexically_normal();
  if (!whole.has_filename() && whole.has_parent_path() && whole != whole.root_path()) whole = whole.parent_path();
  fs::path name = whole.filename();
  if (name.empty() || name == "." || name == "..") {
    std::error_code ec;
    name = fs::weakly_canonical(whole, ec).filename();
  }
  return name;
}

// onFound runs on the calling thread in the middle of the walk, so an exception thrown from it
// ends the walk and reaches the caller; the census stops itself this way. An input listed twice is
// walked twice.
void WalkInputs(const std::vector<std::string>& inputs, const std::optional<FolderIdentity>& resultsFolder,
                const std::function<void(FoundInput)>& onFound) {
  for (const std::string& input : inputs) {
    const fs::path path(input);
    const fs::path mirror = MirrorName(path);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
      onFound(Unreadable(path, mirror, "cannot open '" + input + "': " + (ec ? ec.message() : "No such file or directory")));
    } else if (fs::is_directory(status)) {
      // A folder named on the command line is walked even through a link.
      const auto identity = IdentityOfFolder(path);
      if (!identity || identity != resultsFolder) WalkFolder(path, mirror, resultsFolder, onFound);
    } else {
      onFound(Examine(path, mirror));
    }
  }
}

}  // namespace cli
