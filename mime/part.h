// One part of a multipart body, decoded by its kind: text, embedded message, attachment or other.
#pragma once
#include <string>
#include <string_view>

#include "mime/decode_options.h"

namespace mime {

enum PartKind : int { kPartOther = 0, kPartText = 1, kPartAttachment = 2, kPartMessage = 3 };


// Whether a header names a file: a "Content-Type:" line with "name=" on it or on the next line, or a
// "Content-Disposition:" line with "filename=" or "filename*" on it or on the next line (letter case
// ignored). This is what the patterns /^Content-Type:.*\n?.*name=/kmi and
// /^Content-Disposition:.*\n?.*filename[=\*]/kmi find, in one pass over the text.
bool NamesAFile(std::string_view header);

// Kind, transfer encoding and charset as a part header declares them.
int PartKindOf(std::string_view header);
int TransferEncodingOf(std::string_view header);
int CharsetOf(std::string_view header);

// Rewrites one chunk (boundary line, header, empty line, body) into its readable form. False,
// unchanged, when the part is empty. An embedded message (message/rfc822) gets its own header decoded
// as a message's header is.
bool DecodePart(std::string& part, const DecodeOptions& options);

}  // namespace mime
