// The mails of an archive run: result places, done results, and the walk pulled one mail at a time.
#include "cli/archive_mails.h"

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <map>

#include "cli/mbox_reader.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// Unwinds the walk from inside its callbacks once the reader has gone.
struct WalkStopped {};

}  // namespace

// Appends to the whole name instead of replacing the extension: a mirror of "in/a.eml" gives
// "in/a.eml.txt", so "a.eml" and "a.msg" in one folder keep separate results.
fs::path MailResultPath(const fs::path& mirror) {
  fs::path result = mirror;
  result += ".txt";
  return result;
}

// Number 7 gives "000007.txt", so names sort in mail order up to 999999; a larger number just
// grows longer. The longest 64-bit number, 20 digits, still fits the buffer with its suffix and
// terminator.
fs::path MboxMailResultPath(const fs::path& mboxMirror, std::uint64_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "%06llu.txt", static_cast<unsigned long long>(number));
  return mboxMirror / name;
}

// Zero means the file is itself the mail; mails inside an mbox count from 1.
std::string MailName(const fs::path& path, std::uint64_t mboxNumber) {
  std::string name(1, '\'');
  name += path.native();
  name += '\'';
  if (mboxNumber > 0) name += " mail " + std::to_string(mboxNumber);
  return name;
}

// The result must be strictly newer than its source: equal times, or a time that cannot be read,
// count as not done, so in doubt the mail is decoded again.
bool ResultIsDone(const fs::path& result, const fs::path& sourceFile, const std::optional<fs::file_time_type>& mboxTime) {
  std::error_code ec;
  const fs::file_time_type resultTime = fs::last_write_time(result, ec);
  if (ec) return false;
  // An empty result is what a power loss leaves of one that never reached the disk: a decode always
  // writes something.
  if (fs::file_size(result, ec) == 0 || ec) return false;
  // One time read for the whole mbox serves all its mails, which saves asking for the source's
  // time again for each.
  if (mboxTime) return resultTime > *mboxTime;
  const fs::file_time_type sourceTime = fs::last_write_time(sourceFile, ec);
  return !ec && resultTime > sourceTime;
}

// Returns the message for the first clash, or nullopt when every input has its own place.
std::optional<std::string> SharedResultPlace(const std::vector<std::string>& inputs, const fs::path& resultsFolder) {
  std::map<fs::path, std::string> owners;
  for (const std::string& input : inputs) {
    // emplace leaves an existing entry alone, so on a clash `it->second` is still the earlier
    // input.
    const auto [it, added] = owners.emplace(MirrorName(input), input);
    if (!added) {
      return "'" + it->second + "' and '" + input + "' would share the results in '" + (resultsFolder / it->first).string() + "'";
    }
  }
  return std::nullopt;
}

// Bytes read ahead are copied, not moved out, so the mail stays as it was.
bool ArchiveMail::Read(std::string& into, std::string& readError) const {
  if (read) {
    into = bytes;
    return true;
  }
  return ReadWholeFile(file, source.string(), into, readError);
}

// A few mails ahead of the reader, as an archive run's queue holds them.
ArchiveMailStream::ArchiveMailStream(std::vector<std::string> inputs, std::optional<FolderIdentity> resultsFolder,
                                     ArchiveStreamSettings settings)
    : inputs_(std::move(inputs)), resultsFolder_(resultsFolder), settings_(std::move(settings)),
      queue_(16, std::size_t{64} << 20), thread_([this] { Walk(); }) {}

ArchiveMailStream::~ArchiveMailStream() {
  stop_.store(true, std::memory_order_relaxed);
  // Emptying the queue lets a walk held up on a full one go on to its next Hand, where it sees the
  // flag. The loop ends once Walk closes the queue, and only then is the thread joined.
  while (queue_.Pop()) {
  }
  thread_.join();
}

std::optional<ArchiveMail> ArchiveMailStream::Next() { return queue_.Pop(); }

// Every mail the walk finds passes through here on the walk's thread; unreadable entries skip both
// the done check and the reading.
void ArchiveMailStream::Hand(ArchiveMail mail) {
  if (stop_.load(std::memory_order_relaxed)) throw WalkStopped{};
  if (mail.kind == ArchiveMail::Kind::Mail) {
    // Asked before any reading, so a finished mail that is a file of its own costs no read.
    if (settings_.skipDoneBelow && ResultIsDone(*settings_.skipDoneBelow / mail.result, mail.source, mail.mboxTime)) {
      mail.done = true;
      // The swap gives the memory back, where clear() could keep the capacity while the mail waits
      // in the queue.
      std::string().swap(mail.bytes);
      mail.read = false;
    } else if (settings_.readMails && !mail.read) {
      std::string error;
      if (ReadWholeFile(mail.file, mail.source.string(), mail.bytes, error)) {
        mail.read = true;
        mail.size = mail.bytes.size();
      } else {
        mail.kind = ArchiveMail::Kind::Unreadable;
        mail.error = std::move(error);
      }
      // Whether or not the read succeeded, the file is let go here, so mails waiting in the queue
      // do not each hold one open.
      mail.file = OpenFile();
    }
  }
  // Taken before the call, since moving the mail in the same argument list could empty its bytes
  // first. A mail not read ahead weighs 0.
  const std::size_t weight = mail.bytes.size();
  queue_.Push(std::move(mail), weight);
}

void ArchiveMailStream::Walk() {
  try {
    WalkInputs(inputs_, resultsFolder_, [this](FoundInput found) {
      ArchiveMail mail;
      mail.name = MailName(found.path);
      switch (found.kind) {
        case FoundInput::Kind::Unreadable:
          mail.kind = ArchiveMail::Kind::Unreadable;
          mail.error = std::move(found.error);
          mail.source = std::move(found.path);
          Hand(std::move(mail));
          return;
        case FoundInput::Kind::Mail: {
          mail.result = MailResultPath(found.mirror);
          mail.source = std::move(found.path);
          mail.file = std::move(found.file);
          struct stat info {};
          // Asks the open file, not the path, so the size belongs to the file that will be read.
          if (::fstat(mail.file.Fd(), &info) == 0) mail.size = static_cast<std::uint64_t>(info.st_size);
          Hand(std::move(mail));
          return;
        }
        case FoundInput::Kind::Mbox: {
          std::error_code ec;
          const fs::file_time_type mboxTime = fs::last_write_time(found.path, ec);
          std::uint64_t number = 0;
          std::string error;
          const bool read = ReadMbox(found.path.string(), [&](std::string bytes) {
            ArchiveMail inMbox;
            inMbox.mboxNumber = ++number;
            inMbox.name = MailName(found.path, number);
            inMbox.source = found.path;
            inMbox.result = MboxMailResultPath(found.mirror, number);
            inMbox.bytes = std::move(bytes);
            inMbox.read = true;
            inMbox.size = inMbox.bytes.size();
            // Left unset when the time could not be read; ResultIsDone then asks for the file's
            // time itself.
            if (!ec) inMbox.mboxTime = mboxTime;
            Hand(std::move(inMbox));
          }, error);
          // Mails handed over before the failure stand; this entry follows them under the mbox's
          // own name, without a number.
          if (!read) {
            mail.kind = ArchiveMail::Kind::Unreadable;
            mail.error = std::move(error);
            mail.source = std::move(found.path);
            Hand(std::move(mail));
          }
          return;
        }
      }
    });
  } catch (const WalkStopped&) {
  } catch (const std::exception& e) {
    // Out of memory on a huge mbox mail, say: the reader learns of it as an unreadable input.
    ArchiveMail failed;
    failed.kind = ArchiveMail::Kind::Unreadable;
    failed.error = std::string("the walk of the inputs stopped: ") + e.what();
    if (!stop_.load(std::memory_order_relaxed)) queue_.Push(std::move(failed));
  }
  // Reached after a full walk, a stop or a caught exception alike; the destructor's loop depends
  // on it to end.
  queue_.Close();
}

}  // namespace cli
