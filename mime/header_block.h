// The header block of a message: unfolded into entries, with its boundaries, transfer encoding and
// charset noted, and its entries decoded into the header text.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mime/boundary_list.h"
#include "mime/charset.h"
#include "mime/decode_options.h"
#include "mime/part_body.h"
#include "text/line_reader.h"

namespace mime {

// One logical header line: a line of the source as it stands, or, once folded lines are appended
// to it, its own text.
struct HeaderEntry {
  std::string_view line;
  std::string folded;
  std::string_view Text() const { return folded.empty() ? line : std::string_view(folded); }
};

struct HeaderBlock {
  std::vector<HeaderEntry> entries;  // one per logical header line, continuations appended
  TransferEncoding encoding = TransferEncoding::None;  // of the last Content-Transfer-Encoding line
  CharsetCode charset = CharsetCode::None;             // of the last line naming a known charset
  std::optional<std::size_t> bodyStart;  // position of the line after the first empty line
};

// Reads the header block from the start of the message, adding every boundary it declares to
// `boundaries`. Every physical line is looked at, so parameters on folded lines are found.
HeaderBlock ReadHeaderBlock(const text::SourceText& message, BoundaryList& boundaries);

// The decoded header text: each entry's header words decoded (raw text read as the options say),
// joined with CR LF, no empty line inside, ending in one CR LF. Empty when there are no entries.
std::string DecodeHeaderEntries(std::vector<HeaderEntry>& entries, const DecodeOptions& options);

// The decoded header text of a message (the header of an embedded message, say), up to its first NUL.
std::string DecodeHeaderOf(std::string_view message, const DecodeOptions& options);

}  // namespace mime
