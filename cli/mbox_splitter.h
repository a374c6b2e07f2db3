// Splits the bytes of an mbox, given in pieces of any size, into its mails: a mail starts after each
// line that begins with "From ", a line quoted as ">From ", ">>From " and so on loses one '>', and a
// Content-Length field is not trusted (a "From " line always starts a new mail).
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace cli {

class MboxSplitter {
 public:
  // Receives each mail's bytes, without its "From " line and without the one line break that the
  // mbox puts between a mail and the next "From " line (or the end of the file).
  using MailHandler = std::function<void(std::string mail)>;

  explicit MboxSplitter(MailHandler onMail) : onMail_(std::move(onMail)) {}

  // The next bytes of the mbox, in order.
  void Feed(std::string_view bytes);
  // The end of the mbox: hands over the last mail.
  void Finish();

 private:
  enum class LineStart { Undecided, FromLine, QuotedFrom, Ordinary };
  static LineStart Classify(std::string_view lineStart);

  void DecideLineStart();
  void EndMail();

  MailHandler onMail_;
  std::string mail_;       // the mail being gathered
  std::string lineStart_;  // the first bytes of a line, kept until they show what the line is
  bool atLineStart_ = true;
  bool inFromLine_ = false;  // skipping the rest of a "From " line
  bool inMail_ = false;      // a "From " line has been seen
};

}  // namespace cli
