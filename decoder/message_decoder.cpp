// The message decoder: header pass, header words, and the body as one text or part by part.
#include "decoder/message_decoder.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <unordered_set>
#include <vector>

#include "decoder/line_reader.h"
#include "decoder/pattern.h"
#include "decoder/text_operations.h"
#include "decoder/yield_point.h"
#include "mime/boundary.h"
#include "mime/charset.h"
#include "mime/header_words.h"
#include "mime/part.h"
#include "mime/part_body.h"

namespace decoder {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The closing delimiters met so far; a line is a boundary line when it is one of them or becomes one
// with "--" added.
class BoundaryList {
 public:
  void AddFrom(std::string_view line) {
    if (!text::ContainsNoCase(line, "boundary=")) return;
    std::string delimiter;
    if (mime::ExtractBoundary(line, delimiter)) delimiters_.insert(std::move(delimiter));
  }
  bool empty() const { return delimiters_.empty(); }
  bool IsBoundaryLine(std::string_view line) const {
    if (line.size() < 2 || line[0] != '-' || line[1] != '-') return false;
    if (delimiters_.find(line) != delimiters_.end()) return true;
    key_.assign(line).append("--");
    return delimiters_.find(std::string_view(key_)) != delimiters_.end();
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> delimiters_;
  mutable std::string key_;
};

struct HeaderPass {
  std::vector<std::string> entries;
  int encoding = mime::kEncodingNone;
  int charset = mime::kCharsetNone;
  std::optional<std::size_t> bodyStart;
};

int CharsetNamedIn(std::string_view line, int current) {
  static constexpr struct {
    std::string_view name;
    int code;
  } kNames[] = {
      {"iso-2022-jp", mime::kCharsetIso2022Jp}, {"utf-7", mime::kCharsetUtf7}, {"unicode-1-1-utf-7", mime::kCharsetUtf7},
      {"utf-8", mime::kCharsetUtf8},            {"euc-jp", mime::kCharsetEucJp}, {"shift_jis", mime::kCharsetShiftJis},
      {"shift-jis", mime::kCharsetShiftJis},
  };
  for (const auto& entry : kNames)
    if (text::ContainsNoCase(line, entry.name)) return entry.code;
  return current;
}

bool IsAddressHeader(std::string_view line) {
  return text::StartsWithNoCase(line, "subject:") || text::StartsWithNoCase(line, "from:") ||
         text::StartsWithNoCase(line, "to:");
}

// Unfolds the header block and notes boundaries, transfer encoding and charset. Every physical line
// is looked at, so parameters on folded lines are found.
HeaderPass ReadHeader(const std::vector<std::string_view>& lines, BoundaryList& boundaries) {
  HeaderPass pass;
  bool addressHeader = false;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const std::string_view line = lines[j];
    if (line.empty()) {
      pass.bodyStart = j + 1;
      break;
    }
    boundaries.AddFrom(line);
    if (text::StartsWithNoCase(line, "content-transfer-encoding: base64"))
      pass.encoding = mime::kEncodingBase64;
    else if (text::StartsWithNoCase(line, "content-transfer-encoding: quoted-printable"))
      pass.encoding = mime::kEncodingQuotedPrintable;
    if (text::ContainsNoCase(line, "charset=")) pass.charset = CharsetNamedIn(line, pass.charset);

    if (j > 0 && (line.front() == ' ' || line.front() == '\t')) {
      // A continuation line, read with its TABs as spaces.
      std::string copy(line);
      text::ReplaceAll(copy, "\t", " ");
      std::string& last = pass.entries.back();
      if (addressHeader) {
        // An address or subject field keeps folded encoded words together: only the fold's first
        // byte goes, unless the field had nothing after its colon.
        const bool nothingAfterColon = (last.size() == 8 && text::StartsWithNoCase(last, "subject:")) ||
                                       (last.size() == 5 && text::StartsWithNoCase(last, "from:")) ||
                                       (last.size() == 3 && text::StartsWithNoCase(last, "to:"));
        if (nothingAfterColon)
          last.append(copy);
        else
          last.append(copy, 1);
      } else {
        last.append(" ").append(text::TrimLeft(copy));
      }
    } else {
      pass.entries.emplace_back(line);
      addressHeader = IsAddressHeader(line);
    }
  }
  return pass;
}

std::string DecodeHeaderText(std::vector<std::string>& entries) {
  if (entries.empty()) return {};
  YieldToWindow();
  std::string header;
  for (std::string& entry : entries) {
    mime::DecodeHeaderWords(entry);
    header.append(entry).append(kCrLf);
  }
  header.resize(text::TrimRight(header).size());
  text::ReplaceAll(header, "\r\n\r\n", kCrLf);
  header.append(kCrLf);
  return header;
}

std::string DecodeEmbeddedHeader(std::string_view header, bool hideFileCode) {
  std::string decodedHeader, decodedBody;
  DecodeMessage(header, decodedHeader, decodedBody, hideFileCode);
  return decodedHeader;
}

// Whether a part's headers, as read so far, settle it: a text part or an embedded message goes out
// whole; a part that names a file is an attachment.
enum PartState { kOutside = -1, kPartHeaders = 0, kAttachmentHeaders = 1, kAttachmentBody = 2 };

int SettlePartHeaders(std::string_view recentLines) {
  if (pattern::RegMatch("/^Content-Type: text\\//kmi", recentLines)) return kOutside;
  if (pattern::RegMatch("/^Content-Type: message\\/rfc822/kmi", recentLines)) return kOutside;
  if (mime::NamesAFile(recentLines)) return kAttachmentHeaders;
  return kPartHeaders;
}

std::string DecodeMultipartBody(const std::vector<std::string_view>& lines, std::size_t bodyStart,
                                BoundaryList& boundaries, bool hideFileCode) {
  const mime::PartContext context{hideFileCode, &DecodeEmbeddedHeader};
  std::string result;
  std::string chunk;
  // The part-header tests look at the chunk collected since the last boundary line, but with Hide
  // File Code off a chunk that grows past this size starts anew for them (its text still goes to the
  // part whole).
  constexpr std::size_t kChunkWindow = 32768;
  std::size_t windowStart = 0;
  std::size_t lastLineStart = 0, previousLineStart = 0;
  int state = kOutside;

  auto flushPart = [&] {
    if (chunk.empty()) return;
    mime::DecodePart(chunk, context);
    result.append(chunk);
    chunk.clear();
  };

  for (std::size_t i = bodyStart; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    boundaries.AddFrom(line);
    if (boundaries.IsBoundaryLine(line)) {
      flushPart();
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
  flushPart();
  result.resize(text::TrimRight(result).size());
  return result;
}

std::string DecodeSinglePartBody(std::string_view source, const std::vector<std::string_view>& lines,
                                 std::size_t bodyStart, int encoding, int charset) {
  YieldToWindow();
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
  mime::ConvertTextCharset(text, charset);
  return text;
}

}  // namespace

bool DecodeMessage(std::string_view source, std::string& header, std::string& body, bool hideFileCode) {
  header.clear();
  body.clear();
  const std::vector<std::string_view> lines = text::LineViews(source);
  YieldToWindow();

  BoundaryList boundaries;
  HeaderPass pass = ReadHeader(lines, boundaries);
  header = DecodeHeaderText(pass.entries);

  if (!pass.bodyStart) return true;
  if (!boundaries.empty())
    body = DecodeMultipartBody(lines, *pass.bodyStart, boundaries, hideFileCode);
  else
    body = DecodeSinglePartBody(source, lines, *pass.bodyStart, pass.encoding, pass.charset);
  return true;
}

}  // namespace decoder
