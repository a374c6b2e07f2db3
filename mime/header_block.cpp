// The header block of a message: unfolding, boundaries, transfer encoding, charset, header words.
#include "mime/header_block.h"

#include "mime/field_value.h"
#include "mime/header_words.h"
#include "mime/sender_carrier.h"
#include "text/line_reader.h"
#include "text/text_operations.h"

namespace mime {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The charset of the first name of the table the line holds anywhere, or `current`; a label of
// another charset is noted only while no name of the table has been met.
CharsetCode CharsetNamedIn(std::string_view line, CharsetCode current) {
  const CharsetCode named = CharsetNamedInLine(line);
  if (named == CharsetCode::None) return current;
  if (named == CharsetCode::Unlisted) return current == CharsetCode::None ? named : current;
  return named;
}

bool IsAddressHeader(std::string_view line) {
  return text::StartsWithNoCase(line, "subject:") || text::StartsWithNoCase(line, "from:") ||
         text::StartsWithNoCase(line, "to:");
}

// Appends a folded line's bytes, read with its TABs as spaces.
void AppendWithTabsAsSpaces(std::string& entry, std::string_view line) {
  const std::size_t at = entry.size();
  entry.append(line);
  for (std::size_t i = at; i < entry.size(); ++i)
    if (entry[i] == '\t') entry[i] = ' ';
}

// Makes room in an entry for this fold and the ones after it at once: a long folded field (thousands
// of encoded words in one Subject) grows by one allocation instead of many.
void ReserveForFolds(std::string& entry, std::string_view fold, text::LineCursor ahead) {
  std::size_t more = fold.size() + 1;
  text::Line line;
  while (ahead.Next(line) && !line.text.empty() && (line.text.front() == ' ' || line.text.front() == '\t'))
    more += line.text.size() + 1;
  entry.reserve(entry.size() + more);
}

}  // namespace

HeaderBlock ReadHeaderBlock(const text::SourceText& message, BoundaryList& boundaries) {
  HeaderBlock block;
  bool addressHeader = false;
  text::LineCursor cursor(message);
  text::Line physical;
  bool firstLine = true;
  while (cursor.Next(physical)) {
    const std::string_view line = physical.text;
    if (line.empty()) {
      block.bodyStart = physical.next;
      break;
    }
    boundaries.AddFrom(line);
    if (FieldValueStartsWith(line, "content-transfer-encoding:", "base64"))
      block.encoding = TransferEncoding::Base64;
    else if (FieldValueStartsWith(line, "content-transfer-encoding:", "quoted-printable"))
      block.encoding = TransferEncoding::QuotedPrintable;
    if (text::MayContainNoCase(line, "charset=") && text::ContainsNoCase(line, "charset="))
      block.charset = CharsetNamedIn(line, block.charset);

    if (!firstLine && (line.front() == ' ' || line.front() == '\t')) {
      // A continuation line, read with its TABs as spaces.
      HeaderEntry& entry = block.entries.back();
      if (entry.folded.empty()) entry.folded.assign(entry.line);
      std::string& last = entry.folded;
      if (last.capacity() < last.size() + line.size() + 1) ReserveForFolds(last, line, cursor);
      if (addressHeader) {
        // An address or subject field keeps folded encoded words together: only the fold's first
        // byte goes, unless the field had nothing after its colon.
        const bool nothingAfterColon = (last.size() == 8 && text::StartsWithNoCase(last, "subject:")) ||
                                       (last.size() == 5 && text::StartsWithNoCase(last, "from:")) ||
                                       (last.size() == 3 && text::StartsWithNoCase(last, "to:"));
        AppendWithTabsAsSpaces(last, nothingAfterColon ? line : line.substr(1));
      } else {
        // TAB and space are both blank, so the TABs can be read as spaces after trimming.
        last.append(" ");
        AppendWithTabsAsSpaces(last, text::TrimLeft(line));
      }
    } else {
      block.entries.push_back(HeaderEntry{line, {}});
      addressHeader = IsAddressHeader(line);
    }
    firstLine = false;
  }
  return block;
}

std::string DecodeHeaderEntries(std::vector<HeaderEntry>& entries, const DecodeOptions& options) {
  if (entries.empty()) return {};
  std::string header;
  std::string decoded;
  for (HeaderEntry& entry : entries) {
    const bool wordsDecoded = DecodeHeaderWordsOf(entry.Text(), decoded, options);
    if (!wordsDecoded && options.carrier == codec::Carrier::None) {
      header.append(entry.Text());
    } else {
      if (!wordsDecoded) decoded.assign(entry.Text());
      ShowCarrierEmojiInHeaderLine(entry.Text(), decoded, options.carrier);
      header.append(decoded);
    }
    header.append(kCrLf);
    std::string().swap(entry.folded);  // a long field is not held twice
    std::string().swap(decoded);
  }
  header.resize(text::TrimRight(header).size());
  (void)text::ReplaceAll(header, "\r\n\r\n", kCrLf);
  header.append(kCrLf);
  return header;
}

std::string DecodeHeaderOf(std::string_view message, const DecodeOptions& options) {
  BoundaryList boundaries;
  HeaderBlock block = ReadHeaderBlock(text::SourceText{message.substr(0, message.find('\0'))}, boundaries);
  return DecodeHeaderEntries(block.entries, options);
}

}  // namespace mime
