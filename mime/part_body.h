// Undoing the content transfer encoding (base64, quoted-printable) of a body, line by line, as a whole
// text; the streamed form is mime/body_stream.h.
#pragma once
#include <string>
#include <string_view>

namespace mime {

enum class TransferEncoding : int { None = 0, Base64 = 1, QuotedPrintable = 2 };

// Decodes every line of `lines` (split by the line-list rule) and returns the joined result,
// untrimmed. Base64: each trimmed line decodes by itself, empty lines add nothing and a line "." ends
// a block with CR LF "." CR LF. Quoted-printable: each line is decoded with its CR LF (so "=" at the
// end joins the next line); an empty line adds CR LF.
std::string DecodeTransferLines(std::string_view lines, TransferEncoding encoding);

// True when the body decoded to something: the text is then the result trimmed on the right.
// False, text unchanged, for another encoding or an empty result.
[[nodiscard]] bool DecodePartBody(std::string& text, TransferEncoding encoding);

}  // namespace mime
