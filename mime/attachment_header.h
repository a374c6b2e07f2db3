// The header of an attachment part, unfolded and with its file name decoded.
#pragma once
#include <string>

#include "codec/kept_character.h"

namespace mime {

// Joins folded lines (a parameter list keeps one indented line per parameter, RFC 2231 pieces keep
// their own lines, other folds vanish) and decodes the header words. An empty header is left alone.
void RewriteAttachmentHeader(std::string& header, codec::Unmappable unmappable = codec::Unmappable::Substitute);

}  // namespace mime
