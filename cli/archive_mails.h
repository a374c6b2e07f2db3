// The mails of an archive run as the run sees them: where each one's result lies below the results
// folder, whether that result is already done, and the whole list of an archive's mails pulled one at
// a time (the walk of the inputs and the split of their mboxes, made on a thread of their own a few
// mails ahead of the reader), as the Python package and the cluster run read an archive.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/file_io.h"
#include "cli/input_walk.h"
#include "cli/work_queue.h"

namespace cli {

// Below the results folder: a mail file's result is its mirrored path with ".txt" added; mail N of an
// mbox is "<mbox's mirrored path>/00000N.txt".
std::filesystem::path MailResultPath(const std::filesystem::path& mirror);
std::filesystem::path MboxMailResultPath(const std::filesystem::path& mboxMirror, std::uint64_t number);

// How messages name a mail: "'path'", or "'path' mail N" for mail N of an mbox.
std::string MailName(const std::filesystem::path& path, std::uint64_t mboxNumber = 0);

// Whether the result at `result` is newer than its source: the mail file, or for a mail of an mbox the
// mbox's time as it was when the mbox was read (--skip-existing leaves such a mail out).
bool ResultIsDone(const std::filesystem::path& result, const std::filesystem::path& sourceFile,
                  const std::optional<std::filesystem::file_time_type>& mboxTime);

// A message when two inputs would write their results to the same place below the results folder
// (two folders called "Maildir", say); nullopt when every input has a place of its own.
std::optional<std::string> SharedResultPlace(const std::vector<std::string>& inputs,
                                             const std::filesystem::path& resultsFolder);

struct ArchiveMail {
  enum class Kind { Mail, Unreadable };
  Kind kind = Kind::Mail;
  std::string name;                  // for messages: MailName
  std::filesystem::path source;      // the mail file, or the mbox the mail came from
  std::filesystem::path result;      // Mail: where its result lies below the results folder
  std::string error;                 // Unreadable: what went wrong, naming the file or folder
  OpenFile file;                     // a mail file not read yet: open since the walk looked at it
  std::string bytes;                 // the mail's bytes once read (a mail of an mbox always)
  bool read = false;                 // bytes holds the mail
  bool done = false;                 // its result was found done (ResultIsDone): it is left out
  std::uint64_t size = 0;            // the mail's size in bytes
  std::uint64_t mboxNumber = 0;      // a mail of an mbox: 1 for its first mail; 0 for a mail file
  std::optional<std::filesystem::file_time_type> mboxTime;  // a mail of an mbox: the mbox's time

  // The mail's bytes: those read already, or the file read whole; false with `error` set.
  bool Read(std::string& into, std::string& readError) const;
};

// What the stream does for the reader on its own thread, ahead of it.
struct ArchiveStreamSettings {
  bool readMails = false;  // read each mail file whole (an unreadable one becomes Unreadable)
  // Mark a mail whose result below this folder is done (ResultIsDone) and leave it unread.
  std::optional<std::filesystem::path> skipDoneBelow;
};

// The mails of `inputs`, in the order an archive run finds them, `resultsFolder` left out wherever it
// appears. Memory stays bounded: the walk waits while a few mails (or 64 MiB of read mails) wait for
// the reader.
class ArchiveMailStream {
 public:
  ArchiveMailStream(std::vector<std::string> inputs, std::optional<FolderIdentity> resultsFolder,
                    ArchiveStreamSettings settings = {});
  ArchiveMailStream(const ArchiveMailStream&) = delete;
  ArchiveMailStream& operator=(const ArchiveMailStream&) = delete;
  // Stops the walk where it is.
  ~ArchiveMailStream();

  // The next mail or unreadable input; nullopt once every input is done. Waits while the walk is behind.
  std::optional<ArchiveMail> Next();

 private:
  void Walk();
  void Hand(ArchiveMail mail);

  const std::vector<std::string> inputs_;
  const std::optional<FolderIdentity> resultsFolder_;
  const ArchiveStreamSettings settings_;
  WorkQueue<ArchiveMail> queue_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace cli
