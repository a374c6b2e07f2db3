// A text body decoded in one pass from the source into the result: transfer decoding line by line,
// charset conversion and CR LF line breaks as one stream, without holding the body. The whole-text
// rules of the conversion (a UTF-8 body invalid anywhere stays as it is, ESC $ B anywhere asks for the
// ISO-2022-JP reading, the body is trimmed first) are learnt by a first, cheaper pass over the decoded
// bytes; the few cases that pass cannot settle go the way of the whole-text functions instead.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "mime/charset.h"
#include "mime/decode_options.h"
#include "mime/part_body.h"
#include "mime/text_stream.h"
#include "text/line_reader.h"

namespace mime {

// How a decoded body is finished.
enum class BodyForm {
  Message,   // a single-part message's body: nothing when the decoding gives nothing
  TextPart,  // a text part's body: its own lines when the decoding gives nothing or nothing converts
  // An embedded message's body: as a text part's, but quoted-printable decodes as one text, which ends
  // at its first zero byte and keeps its trailing blanks when nothing converts.
  EmbeddedMessage,
};

// Work buffers kept from one body to the next in a decode.
struct BodyScratch {
  std::vector<unsigned char> decoded;
  std::vector<unsigned char> held;
  std::string text;
};

// Where progress inside a long body is told: `done` counts positions of the message source.
struct BodyProgress {
  const DecodeOptions* options = nullptr;
  std::size_t total = 0;
};

// Writes the decoded form of the lines [from, to) of `source` (positions as text::LineCursor takes
// them): transfer-decoded by `encoding`, trimmed, converted as `reading` says (to CR LF text), as
// ConvertBodyText and the body rules of a message or a text part have it.
void WriteBody(const text::SourceText& source, std::size_t from, std::size_t to, TransferEncoding encoding,
               const BodyReading& reading, BodyForm form, TextStream& out, BodyScratch& scratch,
               const BodyProgress& progress = {});

}  // namespace mime
