// Splits an mbox into its mails as its bytes arrive.
#include "cli/mbox_splitter.h"

#include <cstring>

namespace cli {

namespace {

constexpr std::string_view kFrom = "From ";

// The mbox writer's line break after a mail: CR LF or LF.
void DropOneLineBreak(std::string& mail) {
  if (mail.ends_with("\r\n")) mail.resize(mail.size() - 2);
  else if (mail.ends_with('\n')) mail.pop_back();
}

}  // namespace

MboxSplitter::LineStart MboxSplitter::Classify(std::string_view lineStart) {
  const std::size_t quotes = lineStart.find_first_not_of('>');
  if (quotes == std::string_view::npos) return LineStart::Undecided;  // only '>' so far
  const std::string_view rest = lineStart.substr(quotes);
  if (rest.size() < kFrom.size()) {
    return kFrom.starts_with(rest) ? LineStart::Undecided : LineStart::Ordinary;
  }
  if (!rest.starts_with(kFrom)) return LineStart::Ordinary;
  return quotes == 0 ? LineStart::FromLine : LineStart::QuotedFrom;
}

void MboxSplitter::EndMail() {
  if (inMail_ || !mail_.empty()) {
    DropOneLineBreak(mail_);
    onMail_(std::move(mail_));
  }
  mail_.clear();
}

void MboxSplitter::DecideLineStart() {
  switch (Classify(lineStart_)) {
    case LineStart::Undecided:
      return;
    case LineStart::FromLine:
      EndMail();
      inMail_ = true;
      inFromLine_ = true;
      break;
    case LineStart::QuotedFrom:
      mail_.append(lineStart_, 1);
      break;
    case LineStart::Ordinary:
      mail_ += lineStart_;
      break;
  }
  // An empty line ("\n" alone) is decided at once and leaves the next line to start.
  atLineStart_ = !inFromLine_ && lineStart_.back() == '\n';
  lineStart_.clear();
}

void MboxSplitter::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    if (inFromLine_) {
      const std::size_t end = bytes.find('\n');
      if (end == std::string_view::npos) return;
      bytes.remove_prefix(end + 1);
      inFromLine_ = false;
      atLineStart_ = true;
    } else if (atLineStart_) {
      lineStart_ += bytes.front();
      bytes.remove_prefix(1);
      DecideLineStart();
    } else {
      // Inside a line: everything up to and with its line break belongs to the mail.
      const std::size_t end = bytes.find('\n');
      if (end == std::string_view::npos) {
        mail_ += bytes;
        return;
      }
      mail_ += bytes.substr(0, end + 1);
      bytes.remove_prefix(end + 1);
      atLineStart_ = true;
    }
  }
}

void MboxSplitter::Finish() {
  // A file that ends inside ">>Fro" or the like: those bytes are text.
  mail_ += lineStart_;
  lineStart_.clear();
  inFromLine_ = false;
  atLineStart_ = true;
  EndMail();
  inMail_ = false;
}

}  // namespace cli
