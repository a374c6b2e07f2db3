// One part of a multipart body, decoded by its kind: text, embedded message, attachment or other.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "mime/body_stream.h"
#include "mime/charset.h"
#include "mime/decode_options.h"
#include "mime/part_body.h"
#include "mime/recent_memo.h"
#include "mime/text_stream.h"
#include "text/line_reader.h"

namespace mime {

enum class PartKind : int { Other = 0, Text = 1, Attachment = 2, Message = 3 };

// Whether a header names a file: a "Content-Type:" line with "name=" on it or on the next line, or a
// "Content-Disposition:" line with "filename=" or "filename*" on it or on the next line (letter case
// ignored). This is what the patterns /^Content-Type:.*\n?.*name=/kmi and
// /^Content-Disposition:.*\n?.*filename[=\*]/kmi find, in one pass over the text.
bool NamesAFile(std::string_view header);

// Whether a header has a line that starts "Content-Type:", any spaces and tabs, then "text/" or
// "message/rfc822" (any letter case).
bool IsTextHeader(std::string_view header);
bool IsMessageHeader(std::string_view header);

// Kind, transfer encoding and charset as a part header declares them.
PartKind PartKindOf(std::string_view header);
TransferEncoding TransferEncodingOf(std::string_view header);
CharsetCode CharsetOf(std::string_view header);

// What a part header declares, as PartKindOf, TransferEncodingOf and CharsetOf read it.
struct PartHeaderFacts {
  PartKind kind = PartKind::Other;
  TransferEncoding encoding = TransferEncoding::None;
  CharsetCode charset = CharsetCode::None;
  bool namesAFile = false;  // NamesAFile: a text part's header is then rewritten as an attachment's
};

// The facts of the part headers met so far in one decode, for the few latest distinct ones.
class PartHeaderMemo {
 public:
  const PartHeaderFacts& Of(std::string_view header);

 private:
  RecentMemo<PartHeaderFacts, 8, 4096> memo_;
};

// Work kept from one part to the next in a decode.
struct PartWork {
  BodyScratch body;
  PartHeaderMemo headers;
};

// The body of a message/rfc822 part: its own header decoded as a message's header is, its own body
// like a text part's (by its label, or in the user's text code), an empty line after it. Unchanged
// when it does not look like a message.
void DecodeEmbeddedMessage(std::string& body, const DecodeOptions& options);

// The same for the body lines [from, to) of `source`, written to `out` as it is read: the embedded
// body goes through WriteBody.
void WriteEmbeddedMessage(const text::SourceText& source, std::size_t from, std::size_t to,
                          const DecodeOptions& options, TextStream& out, BodyScratch& scratch);

// One chunk of a multipart body as it stands in the source: its header (up to and including the empty
// line that ends it, or the whole chunk when there is none) and the lines of its body.
struct PartSource {
  std::string_view header;    // lines, each followed by CR LF (so CR LF text)
  const text::SourceText* source = nullptr;
  std::size_t bodyFrom = 0;   // body lines [bodyFrom, bodyTo) of *source; none when equal
  std::size_t bodyTo = 0;
  bool last = false;          // the last chunk of the body: what it gives is trimmed on the right
};

// Writes the readable form of the chunk, the body streamed from the source: a text part keeps its
// header (rewritten as an attachment's when it names a file) and has its body decoded and converted,
// an empty line after it; an embedded message is
// decoded; an attachment keeps its header, rewritten, and loses its content with Hide File Code; any
// other part goes out as it is. For the last chunk, without its trailing blanks.
void WritePart(const PartSource& part, const DecodeOptions& options, TextStream& out, PartWork& work);

}  // namespace mime
