// The header of an attachment part, unfolded and with its file name decoded.
#pragma once
#include <string>

#include "mime/decode_options.h"

namespace mime {

// Joins folded lines (a parameter list keeps one indented line per parameter, RFC 2231 pieces keep
// their own lines, other folds vanish), decodes the header words, and shows each "name" and
// "filename" parameter given in the extended form of RFC 2231 (name*=, filename*0*=, ...) as
// name="value", decoded, where its first piece stood. An empty header is left alone.
void RewriteAttachmentHeader(std::string& header, const DecodeOptions& options);

}  // namespace mime
