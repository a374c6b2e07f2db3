// Undoing the content transfer encoding of a body, line by line.
#include "mime/part_body.h"

#include "codec/base64_lines.h"
#include "codec/transfer_decoding.h"
#include "text/line_reader.h"
#include "text/text_operations.h"

namespace mime {

namespace {
// What a zero-terminated buffer would give back of the piece appended from `from` on: the bytes up to
// its first zero byte.
void CutAtZero(std::string& s, std::size_t from) {
  if (std::size_t zero = s.find('\0', from); zero != std::string::npos) s.resize(zero);
}

// Appends the decoded bytes of one line's text, given as head and rest, cut at their first zero byte.
// The head's three bytes are all looked at: a zero among them is inside the line, not padding.
void AppendBase64Piece(const codec::Base64LineJoiner::Now& now, std::string& result) {
  const std::size_t from = result.size();
  if (!now.head.empty()) {
    result.resize(from + codec::base64_group_bytes(now.head.size()));
    codec::decode_base64_groups(now.head, reinterpret_cast<unsigned char*>(result.data() + from));
    if (result.find('\0', from) != std::string::npos || now.rest.empty()) {
      CutAtZero(result, from);
      return;
    }
  }
  codec::decode_base64_to(now.rest, result);
  CutAtZero(result, from);
}
}  // namespace

std::string DecodeTransferLines(std::string_view lines, TransferEncoding encoding) {
  std::string result;
  text::LineReader reader(lines);
  std::string_view line;
  std::string withBreak;
  codec::Base64LineJoiner joiner;
  while (reader.Next(line)) {
    if (encoding == TransferEncoding::Base64) {
      if (line == ".") {
        // The end-of-data line of SMTP and POP3 closes what came before it; characters kept back
        // for a next line decode on their own first.
        if (joiner.Holding()) AppendBase64Piece({{}, joiner.Release()}, result);
        result.resize(text::TrimRight(result).size());
        result.append("\r\n.\r\n");
      } else if (!line.empty()) {
        // Each line decodes by itself, with what the line before kept back in front of it; a zero
        // byte in the decoded bytes ends that line's piece.
        const codec::Base64LineJoiner::Now now = joiner.Take(text::Trim(line));
        if (!now.Empty()) AppendBase64Piece(now, result);
      }
    } else {
      if (line.empty()) {
        result.append("\r\n");
      } else {
        withBreak.assign(line).append("\r\n");
        const std::size_t from = result.size();
        codec::decode_quoted_printable_to(withBreak, result);
        CutAtZero(result, from);
      }
    }
  }
  if (joiner.Holding()) AppendBase64Piece({{}, joiner.Release()}, result);
  return result;
}

bool DecodePartBody(std::string& text, TransferEncoding encoding) {
  if (encoding != TransferEncoding::Base64 && encoding != TransferEncoding::QuotedPrintable) return false;
  std::string result = DecodeTransferLines(text, encoding);
  if (result.empty()) return false;
  result.resize(text::TrimRight(result).size());
  text = std::move(result);
  return true;
}

}  // namespace mime
