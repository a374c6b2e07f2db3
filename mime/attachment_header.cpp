// The header of an attachment part, unfolded and with its file name decoded.
#include "mime/attachment_header.h"

#include "text/line_reader.h"
#include "text/pattern.h"
#include "text/text_operations.h"
#include "mime/extended_parameters.h"
#include "mime/header_words.h"
#include "mime/sender_carrier.h"

namespace mime {

void RewriteAttachmentHeader(std::string& header, const DecodeOptions& options) {
  if (header.empty()) return;
  std::string result;
  result.reserve(header.size() + 16);
  text::LineReader reader(header);
  std::string_view line;
  while (reader.Next(line)) {
    const bool continuation = !line.empty() && (line.front() == ' ' || line.front() == '\t');
    if (!continuation) {
      result.append("\r\n").append(line);
      continue;
    }
    const std::string_view trimmed = text::TrimLeft(line);
    // A parameter list goes on after a semicolon; RFC 2231 pieces ("filename*0*=...") keep their own
    // lines; any other fold joins directly, so an encoded word split over two lines becomes two
    // adjacent words.
    if (!result.empty() && result.back() == ';') {
      result.append("\r\n ").append(trimmed);
    } else if (pattern::RegMatch("/filename\\*/kmi", line)) {
      result.append("\r\n ").append(trimmed);
    } else {
      result.append(trimmed);
    }
  }
  std::string rewritten(text::TrimLeft(result));
  (void)DecodeHeaderWords(rewritten, options);
  ShowCarrierEmojiInHeaderLine(header, rewritten, options.carrier);
  // The extended values are read last: their decoded bytes are already in the result's code and take
  // no part in the header words' detection and conversion.
  if (auto named = RewriteExtendedParameters(rewritten, options)) rewritten = std::move(*named);
  header = std::move(rewritten);
}

}  // namespace mime
