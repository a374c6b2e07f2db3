// The message decoder: the header block, then the body as one text or part by part, written as it is
// read from the source.
#include "decoder/message_decoder.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "mime/part.h"
#include "mime/recent_memo.h"
#include "mime/sender_carrier.h"
#include "text/pattern.h"
#include "text/text_operations.h"

namespace decoder {

namespace {

using text::Line;
using text::LineCursor;
using text::SourceText;

// Whether a part's headers, as read so far, settle it: a text part or an embedded message goes out
// whole; a part that names a file is an attachment whose encoded content is left out with Hide File
// Code. (With it off every line goes out, so the state is not kept.)
enum class PartState { Outside, PartHeaders, AttachmentHeaders, AttachmentBody };

PartState SettlePartHeaders(std::string_view recentLines) {
  if (mime::IsTextHeader(recentLines) || mime::IsMessageHeader(recentLines)) return PartState::Outside;
  if (mime::NamesAFile(recentLines)) return PartState::AttachmentHeaders;
  return PartState::PartHeaders;
}

// The tests above for the few latest distinct texts: the header lines of parts repeat.
using SettleMemo = mime::RecentMemo<PartState, 16, 1024>;

// The text of lines, each followed by CR LF: a view of the source while their breaks are CR LF there,
// else a copy.
class LinesText {
 public:
  void Clear() {
    view_ = {};
    copy_.clear();
    copied_ = false;
  }
  void Add(const Line& line) {
    if (!copied_) {
      if (line.EndsWithCrLfInMemory() && (view_.empty() || view_.data() + view_.size() == line.text.data())) {
        view_ = std::string_view(view_.empty() ? line.text.data() : view_.data(), view_.size() + line.text.size() + 2);
        return;
      }
      copy_.assign(view_);
      copied_ = true;
    }
    copy_.append(line.text).append("\r\n");
  }
  std::string_view Text() const { return copied_ ? std::string_view(copy_) : view_; }

 private:
  std::string_view view_;
  std::string copy_;
  bool copied_ = false;
};

}  // namespace

MessageDecoder::MessageDecoder(const SourceText& message, const DecodeOptions& options)
    : message_(message), options_(options) {
  mime::ReportProgress(options_, 0, message_.size());
  block_ = mime::ReadHeaderBlock(message_, boundaries_);
  options_.carrier = mime::EmojiCarrierOf(block_.entries, options_);
  firstLineEmpty_ = block_.entries.empty();
  header_ = mime::DecodeHeaderEntries(block_.entries, options_);
  block_.entries.clear();
}

void MessageDecoder::WriteBody(mime::TextStream& out) {
  if (!block_.bodyStart) return;
  if (!boundaries_.empty())
    WriteMultipartBody(out);
  else
    WriteSinglePartBody(out);
}

void MessageDecoder::WriteSinglePartBody(mime::TextStream& out) {
  const std::size_t total = message_.size();
  std::size_t from = *block_.bodyStart;
  mime::ReportProgress(options_, from, total);
  if (firstLineEmpty_) {
    // The first line was empty: the body starts after the next empty line, if any.
    LineCursor cursor(message_, from);
    Line line;
    bool found = false;
    while (!found && cursor.Next(line)) found = line.text.empty();
    if (!found) return;
    from = line.next;
  }
  mime::WriteBody(message_, from, text::EndOfLines(message_), block_.encoding,
                  mime::ReadingOf(block_.charset, options_), mime::BodyForm::Message, out, work_.body,
                  mime::BodyProgress{&options_, total});
}

void MessageDecoder::WriteMultipartBody(mime::TextStream& out) {
  const bool hideFileCode = options_.hideFileCode;
  const std::size_t total = message_.size();

  // The chunk being read: from a boundary line (or the body start) to the next boundary line.
  std::size_t chunkLines = 0;
  bool headerDone = false;    // the chunk's first empty line after its first line has been read
  std::size_t bodyFrom = 0;   // position after that empty line
  PartState state = PartState::Outside;
  LinesText header;
  // The line before the current one, for the part-header tests that look at two lines.
  Line previous;
  std::string recent;
  SettleMemo settle;

  auto flushChunk = [&](std::size_t end, bool last) {
    if (chunkLines == 0) return;
    mime::ReportProgress(options_, std::min(end, total), total);
    mime::PartSource part;
    part.header = header.Text();
    part.source = &message_;
    const bool bodyLeftOut = hideFileCode && state == PartState::AttachmentBody;
    part.bodyFrom = part.bodyTo = end;
    if (headerDone && !bodyLeftOut) part.bodyFrom = bodyFrom;
    part.last = last;
    mime::WritePart(part, options_, out, work_);
  };

  LineCursor cursor(message_, *block_.bodyStart);
  Line line;
  while (cursor.Next(line)) {
    boundaries_.AddFrom(line.text);
    if (boundaries_.IsBoundaryLine(line.text)) {
      flushChunk(line.start, false);
      chunkLines = 0;
      headerDone = false;
      header.Clear();
      state = PartState::PartHeaders;
    }
    const bool firstOfChunk = chunkLines++ == 0;
    if (headerDone) {
      // A body line stays in the source until its part is written; only boundary lines and
      // "boundary=" matter here, so the walk goes on from the next line that may hold one.
      const std::size_t next = mime::BoundaryList::SkipToLineThatMayMatter(message_.bytes, line.next);
      if (next > line.next) cursor = LineCursor(message_, next);
      continue;
    }

    header.Add(line);
    if (line.text.empty() && !firstOfChunk) {
      headerDone = true;
      bodyFrom = line.next;
    }
    if (!hideFileCode) continue;
    if (state == PartState::PartHeaders && line.text.empty()) {
      state = PartState::Outside;
    } else if (state == PartState::AttachmentHeaders && line.text.empty()) {
      state = PartState::AttachmentBody;
    }
    if (state == PartState::PartHeaders) {
      // A match that did not exist before this line must involve this line or, through "\n?", the
      // one before it; earlier text was tested when it came in.
      std::string_view lines;
      if (!firstOfChunk && previous.EndsWithCrLfInMemory() && line.EndsWithCrLfInMemory() &&
          previous.text.data() + previous.text.size() + 2 == line.text.data()) {
        lines = std::string_view(previous.text.data(), previous.text.size() + 2 + line.text.size() + 2);
      } else if (firstOfChunk && line.EndsWithCrLfInMemory()) {
        lines = line.WithCrLf();
      } else {
        recent.clear();
        if (!firstOfChunk) recent.append(previous.text).append("\r\n");
        recent.append(line.text).append("\r\n");
        lines = recent;
      }
      state = settle.Of(lines, SettlePartHeaders);
    }
    previous = line;
  }
  flushChunk(text::EndOfLines(message_), true);
}

bool DecodeMessage(std::string_view source, std::string& header, std::string& body, const DecodeOptions& options) {
  header.clear();
  body.clear();
  MessageDecoder decoder(SourceText{source.substr(0, source.find('\0'))}, options);
  header = std::move(decoder.Header());
  mime::StringSink sink(body);
  mime::TextStream stream(sink, false);
  decoder.WriteBody(stream);
  stream.Flush();
  return true;
}

}  // namespace decoder
