// Finds the mails among the inputs of a run: a file is a mail or, when its first line begins with
// "From " and it does not lie in a Maildir, an mbox; a folder is walked to its depths for every regular file in it. Links to folders
// are not followed (so no walk loops), and the folder that receives the results is never walked.
#pragma once
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/file_io.h"

namespace cli {

// A folder's identity on disk (device and inode), which holds whatever path leads to it.
struct FolderIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

// The identity of the folder at `path`; nullopt when it is not a folder or cannot be examined.
std::optional<FolderIdentity> IdentityOfFolder(const std::filesystem::path& path);

struct FoundInput {
  enum class Kind { Mail, Mbox, Unreadable };
  Kind kind = Kind::Mail;
  std::filesystem::path path;    // where the file is
  std::filesystem::path mirror;  // where it lies below the results folder: the input's own name, then its path inside the input folder
  std::string error;             // Unreadable: what went wrong, naming the file or folder
  OpenFile file;                 // Mail: the file, already open for reading
};

// The name an input keeps below the results folder: its last path part ("Maildir/" and
// "/home/u/Maildir" give "Maildir").
std::filesystem::path MirrorName(const std::filesystem::path& input);

// Calls onFound for every mail file, mbox and unreadable file or folder among the inputs, in the
// order of the inputs (within a folder, in the order the file system lists it). `resultsFolder`, when
// given, is left out wherever it appears.
void WalkInputs(const std::vector<std::string>& inputs, const std::optional<FolderIdentity>& resultsFolder,
                const std::function<void(FoundInput)>& onFound);

}  // namespace cli
