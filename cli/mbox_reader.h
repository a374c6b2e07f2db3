// Reads an mbox file as a stream, a piece at a time, and hands over its mails one by one, so an mbox of
// any size needs only the memory of its largest mail.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "cli/mbox_splitter.h"

namespace cli {

// Whether the bytes a file starts with make it an mbox (its first line begins with "From ").
bool StartsLikeMbox(std::string_view firstBytes);

// Whether the file at `path` starts like an mbox; false when it cannot be read.
bool FileStartsLikeMbox(const std::string& path);

// Whether a file lies in a Maildir's cur/, new/ or tmp/ (a folder of that name beside a cur/ and a
// new/ folder: copies of a Maildir often leave the empty tmp/ out). Such a file is always one mail,
// even when delivery kept the envelope's "From " line at its top.
bool LiesInMaildir(const std::filesystem::path& file);

// Whether a file is an mbox: it starts like one and does not lie in a Maildir.
bool IsMbox(const std::filesystem::path& file, std::string_view firstBytes);
bool IsMboxFile(const std::string& path);

// Calls onMail for each mail of the mbox at `path`, in order. False with `error` set (naming the file)
// when the file cannot be opened or read; the mails handed over until then stand.
bool ReadMbox(const std::string& path, const MboxSplitter::MailHandler& onMail, std::string& error);

}  // namespace cli
