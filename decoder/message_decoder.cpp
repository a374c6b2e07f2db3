// The message decoder: the header block, then the body as one text or part by part.
#include "decoder/message_decoder.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "mime/boundary_list.h"
#include "mime/charset.h"
#include "mime/header_block.h"
#include "mime/part.h"
#include "mime/part_body.h"
#include "text/line_reader.h"
#include "text/pattern.h"
#include "text/text_operations.h"

namespace decoder {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Whether a part's headers, as read so far, settle it: a text part or an embedded message goes out
// whole; a part that names a file is an attachment.
enum PartState { kOutside = -1, kPartHeaders = 0, kAttachmentHeaders = 1, kAttachmentBody = 2 };

int SettlePartHeaders(std::string_view recentLines) {
  if (pattern::RegMatch("/^Content-Type: text\\//kmi", recentLines)) return kOutside;
  if (pattern::RegMatch("/^Content-Type: message\\/rfc822/kmi", recentLines)) return kOutside;
  if (mime::NamesAFile(recentLines)) return kAttachmentHeaders;
  return kPartHeaders;
}

std::string DecodeMultipartBody(std::string_view source, const std::vector<std::string_view>& lines,
                                std::size_t bodyStart, mime::BoundaryList& boundaries, const DecodeOptions& options) {
  const bool hideFileCode = options.hideFileCode;
  std::string result;
  std::string chunk;
  // The part-header tests look at the chunk collected since the last boundary line, but with Hide
  // File Code off a chunk that grows past this size starts anew for them (its text still goes to the
  // part whole).
  constexpr std::size_t kChunkWindow = 32768;
  std::size_t windowStart = 0;
  std::size_t lastLineStart = 0, previousLineStart = 0;
  int state = kOutside;

  auto flushPart = [&](std::size_t lineIndex) {
    if (chunk.empty()) return;
    const std::size_t done = lineIndex < lines.size()
                                 ? static_cast<std::size_t>(lines[lineIndex].data() - source.data())
                                 : source.size();
    mime::ReportProgress(options, done, source.size());
    (void)mime::DecodePart(chunk, options);
    result.append(chunk);
    chunk.clear();
  };

  for (std::size_t i = bodyStart; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    boundaries.AddFrom(line);
    if (boundaries.IsBoundaryLine(line)) {
      flushPart(i);
      windowStart = lastLineStart = previousLineStart = 0;
      state = kPartHeaders;
    }
    if (!hideFileCode || state != kAttachmentBody) {
      previousLineStart = lastLineStart;
      lastLineStart = chunk.size();
      chunk.append(line).append(kCrLf);
      if (!hideFileCode && chunk.size() - windowStart > kChunkWindow) windowStart = chunk.size();
    }
    if (state == kPartHeaders && line.empty())
      state = kOutside;
    else if (state == kAttachmentHeaders && line.empty())
      state = kAttachmentBody;
    if (state == kPartHeaders) {
      // A match that did not exist before this line must involve this line or, through "\n?", the
      // one before it; earlier text was tested when it came in.
      const std::size_t from = std::max(windowStart, std::min(previousLineStart, chunk.size()));
      state = SettlePartHeaders(std::string_view(chunk).substr(from));
    }
  }
  flushPart(lines.size());
  result.resize(text::TrimRight(result).size());
  return result;
}

std::string DecodeSinglePartBody(std::string_view source, const std::vector<std::string_view>& lines,
                                 std::size_t bodyStart, int encoding, int charset, const DecodeOptions& options) {
  mime::ReportProgress(options, bodyStart < lines.size() ? static_cast<std::size_t>(lines[bodyStart].data() - source.data()) : source.size(), source.size());
  std::string text;
  if (encoding == mime::kEncodingBase64 || encoding == mime::kEncodingQuotedPrintable) {
    if (bodyStart >= lines.size()) return {};
    const std::size_t offset = static_cast<std::size_t>(lines[bodyStart].data() - source.data());
    text = mime::DecodeTransferLines(source.substr(offset), static_cast<mime::TransferEncoding>(encoding));
    if (text.empty()) return {};
  } else {
    // The text after the first empty line that follows a line of the source.
    std::size_t k = 1;
    while (k < lines.size() && !lines[k].empty()) ++k;
    if (k >= lines.size()) return {};
    for (std::size_t i = k + 1; i < lines.size(); ++i) text.append(lines[i]).append(kCrLf);
  }
  text.resize(text::TrimRight(text).size());
  (void)mime::ConvertTextCharset(text, charset);
  return text;
}

}  // namespace

bool DecodeMessage(std::string_view source, std::string& header, std::string& body, const DecodeOptions& options) {
  header.clear();
  body.clear();
  mime::ReportProgress(options, 0, source.size());
  const std::vector<std::string_view> lines = text::LineViews(source);

  mime::BoundaryList boundaries;
  mime::HeaderBlock block = mime::ReadHeaderBlock(lines, boundaries);
  header = mime::DecodeHeaderEntries(block.entries);

  if (!block.bodyStart) return true;
  if (!boundaries.empty())
    body = DecodeMultipartBody(source, lines, *block.bodyStart, boundaries, options);
  else
    body = DecodeSinglePartBody(source, lines, *block.bodyStart, block.encoding, block.charset, options);
  return true;
}

}  // namespace decoder
