// The message decoder: one mail source becomes its decoded header and its decoded body.
#pragma once
#include <string>
#include <string_view>

#include "mime/boundary_list.h"
#include "mime/body_stream.h"
#include "mime/decode_options.h"
#include "mime/header_block.h"
#include "mime/part.h"
#include "mime/text_stream.h"
#include "text/line_reader.h"

namespace decoder {

using mime::DecodeOptions;

// Reads and decodes a message's header when made, then writes its body. The header is unfolded and
// decoded (it ends in CR LF, or is empty when the source has no header lines); the body is decoded
// part by part when multipart, else by its transfer encoding and charset, streamed from the source.
// With Hide File Code the encoded content of attachments is left out. A progress callback that
// answers Stop ends it with mime::DecodeStopped.
class MessageDecoder {
 public:
  MessageDecoder(const text::SourceText& message, const DecodeOptions& options);

  // The decoded header text.
  std::string& Header() { return header_; }

  // Writes the decoded body.
  void WriteBody(mime::TextStream& out);

 private:
  void WriteMultipartBody(mime::TextStream& out);
  void WriteSinglePartBody(mime::TextStream& out);

  const text::SourceText message_;
  DecodeOptions options_;  // the caller's, with the carrier of this message
  mime::BoundaryList boundaries_;
  mime::HeaderBlock block_;
  std::string header_;
  bool firstLineEmpty_ = false;
  mime::PartWork work_;
};

// The same for a whole source held as text: both outputs are set. Always succeeds, unless the
// progress callback stops it (then mime::DecodeStopped is thrown).
bool DecodeMessage(std::string_view source, std::string& header, std::string& body, const DecodeOptions& options);

}  // namespace decoder
