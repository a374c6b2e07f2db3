// The message decoder: one mail source becomes its decoded header and its decoded body.
#pragma once
#include <string>
#include <string_view>

#include "mime/decode_options.h"

namespace decoder {

using mime::DecodeOptions;

// Unfolds and decodes the header (it ends in CR LF, or is empty when the source has no header
// lines) and decodes the body: a multipart body part by part, a single-part body by its transfer
// encoding and charset. With Hide File Code the encoded content of attachments is left out.
// Always succeeds, unless the progress callback stops it (then mime::DecodeStopped is thrown).
bool DecodeMessage(std::string_view source, std::string& header, std::string& body, const DecodeOptions& options);

}  // namespace decoder
